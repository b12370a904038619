/*
 * Walks the polygons of a mesh resolved from either a mesh data object or a mesh node, with index_
 * naming the current polygon. Every per-vertex query first goes through faceVertex, which checks
 * that there is a current polygon and that the local vertex number is in range. It then turns that
 * number into a face-vertex position shared by the connects list and each UV set's uvIds. Errors
 * come back as kInvalidParameter with a prefixed text. A vertex without a UV is the one kFailure
 * case, which lets hasUVs tell it apart.
 */
#include <maya/MItMeshPolygon.h>

#include <string>

#include "data/HostText.h"
#include "mesh/MeshData.h"

using mayahost::MeshGeometry;
using mayahost::MeshPoint;
using mayahost::UVSet;

namespace {

MStatus invalid(const std::string& text) {
    return mayahost::statusWithText(MS::kInvalidParameter, mayahost::mString("MItMeshPolygon: " + text));
}

// Callers may pass a null pointer to ignore the status, so it is written only when one is given.
void report(MStatus* ReturnStatus, const MStatus& status) {
    if (ReturnStatus) *ReturnStatus = status;
}

}  // namespace

MItMeshPolygon::MItMeshPolygon(const MObject& polyObject, MStatus* ReturnStatus)
    : mesh_(mayahost::resolveMeshData(polyObject)) {
    // A null mesh_ still leaves a usable iterator; isDone is then true from the start and every
    // query fails.
    report(ReturnStatus, mesh_ ? MStatus(MS::kSuccess) : invalid("the object is not a mesh"));
}

bool MItMeshPolygon::isDone(MStatus* ReturnStatus) const {
    report(ReturnStatus, MS::kSuccess);
    // An empty mesh, or one that did not resolve, counts as done straight away, and the reported
    // status is success either way.
    return !mesh_ || index_ >= mesh_->geometry.numPolygons();
}

MStatus MItMeshPolygon::next() {
    // Refusing to step past the end keeps index_ within 0..numPolygons, so faceVertex only meets
    // an out-of-range index through isDone.
    if (isDone()) return invalid("the iteration is over");
    ++index_;
    return MS::kSuccess;
}

MStatus MItMeshPolygon::reset() {
    index_ = 0;
    return mesh_ ? MStatus(MS::kSuccess) : invalid("the object is not a mesh");
}

unsigned int MItMeshPolygon::count(MStatus* ReturnStatus) const {
    report(ReturnStatus, mesh_ ? MStatus(MS::kSuccess) : invalid("the object is not a mesh"));
    return mesh_ ? static_cast<unsigned int>(mesh_->geometry.numPolygons()) : 0;
}

int MItMeshPolygon::index(MStatus* ReturnStatus) const {
    report(ReturnStatus, MS::kSuccess);
    return index_;
}

MStatus MItMeshPolygon::setIndex(int index, int& prevIndex) {
    const int polygons = mesh_ ? mesh_->geometry.numPolygons() : 0;
    // Only 0..polygons-1 is accepted, so without a mesh every index fails; prevIndex is written
    // only on success.
    if (index < 0 || index >= polygons) {
        return invalid("polygon " + std::to_string(index) + " is out of range (" +
                       std::to_string(polygons) + ")");
    }
    prevIndex = index_;
    index_ = index;
    return MS::kSuccess;
}

int MItMeshPolygon::faceVertex(int vertex, MStatus& status) const {
    if (isDone()) {
        status = invalid("there is no current polygon");
        return -1;
    }
    const MeshGeometry& m = mesh_->geometry;
    // The polygon's own vertex count bounds the local vertex number; a polygon with zero vertices
    // rejects even vertex 0.
    const int count = m.counts()[index_];
    if (vertex < 0 || vertex >= count) {
        status = invalid("vertex " + std::to_string(vertex) + " is out of range (" +
                         std::to_string(count) + ")");
        return -1;
    }
    status = MS::kSuccess;
    // Local vertices are consecutive from the polygon's first face-vertex, e.g. polygonStart 7 and
    // vertex 2 give position 9; -1 signals failure with status set.
    return m.polygonStart(index_) + vertex;
}

unsigned int MItMeshPolygon::polygonVertexCount(MStatus* ReturnStatus) const {
    MStatus status;
    // faceVertex(0) serves only as the check that a current polygon with at least one vertex
    // exists.
    const int first = faceVertex(0, status);
    report(ReturnStatus, status);
    return first < 0 ? 0 : static_cast<unsigned int>(mesh_->geometry.counts()[index_]);
}

MStatus MItMeshPolygon::getVertices(MIntArray& vertices) const {
    MStatus status;
    const int first = faceVertex(0, status);
    if (first < 0) return status;
    const MeshGeometry& m = mesh_->geometry;
    // Copies the polygon's run of mesh vertex ids straight out of connects, starting at its first
    // face-vertex.
    vertices = MIntArray(m.connects().data() + first, m.counts()[index_]);
    return status;
}

int MItMeshPolygon::vertexIndex(int index, MStatus* ReturnStatus) const {
    MStatus status;
    const int position = faceVertex(index, status);
    report(ReturnStatus, status);
    return position < 0 ? -1 : mesh_->geometry.connects()[position];
}

MPoint MItMeshPolygon::point(int index, MSpace::Space, MStatus* ReturnStatus) const {
    MStatus status;
    const int position = faceVertex(index, status);
    report(ReturnStatus, status);
    if (position < 0) return MPoint();
    // The space argument is not used: the stored coordinates of the mesh vertex behind this
    // face-vertex are returned as they are.
    const MeshPoint& p = mesh_->geometry.points()[mesh_->geometry.connects()[position]];
    return MPoint(p.x, p.y, p.z);
}

MStatus MItMeshPolygon::getPoints(MPointArray& pointArray, MSpace::Space space) const {
    MStatus status;
    const unsigned int count = polygonVertexCount(&status);
    // On error pointArray is left untouched.
    if (!status) return status;
    pointArray.setLength(count);
    for (unsigned int k = 0; k < count; ++k) pointArray[k] = point(static_cast<int>(k), space);
    return status;
}

bool MItMeshPolygon::hasUVs(MStatus* ReturnStatus) const {
    if (!mesh_) {
        report(ReturnStatus, invalid("the object is not a mesh"));
        return false;
    }
    // With no set named, the mesh's current UV set is checked.
    return hasUVs(mayahost::mString(mesh_->geometry.currentUVSet()), ReturnStatus);
}

bool MItMeshPolygon::hasUVs(const MString& uvSet, MStatus* ReturnStatus) const {
    // polygonVertexCount has already written ReturnStatus here, so a later kFailure leaves that
    // success in place.
    const unsigned int count = polygonVertexCount(ReturnStatus);
    if (count == 0) return false;
    int index = 0;
    for (unsigned int k = 0; k < count; ++k) {
        const MStatus status = getUVIndex(static_cast<int>(k), index, &uvSet);
        if (!status) {
            // A vertex lacking a UV simply makes the answer false, while a missing set or other
            // error is also reported.
            if (status != MS::kFailure) report(ReturnStatus, status);
            return false;
        }
    }
    return true;
}

MStatus MItMeshPolygon::getUV(int vertex, float2& uvPoint, const MString* uvSet) const {
    int index = 0;
    return getUVIndex(vertex, index, uvPoint[0], uvPoint[1], uvSet);
}

MStatus MItMeshPolygon::getUVIndex(int vertex, int& index, const MString* uvSet) const {
    float u, v;
    return getUVIndex(vertex, index, u, v, uvSet);
}

MStatus MItMeshPolygon::getUVIndex(int vertex, int& index, float& u, float& v,
                                   const MString* uvSet) const {
    MStatus status;
    const int position = faceVertex(vertex, status);
    if (position < 0) return status;
    const MeshGeometry& m = mesh_->geometry;
    // A null uvSet means the current UV set; uvIds is indexed by the same face-vertex position as
    // connects.
    const std::string name = uvSet ? mayahost::stdString(*uvSet) : m.currentUVSet();
    const UVSet* set = m.findUVSet(name);
    if (!set) return invalid("there is no UV set '" + name + "'");
    const int id = set->uvIds[position];
    // index is written only once the UV exists; the kFailure here is what hasUVs treats as "no UV"
    // rather than an error.
    if (!set->uvAt(id, u, v)) {
        return mayahost::statusWithText(MS::kFailure, "MItMeshPolygon: vertex " + std::to_string(vertex) +
                                                          " of polygon " + std::to_string(index_) +
                                                          " has no UV in set '" + name + "'");
    }
    index = id;
    return status;
}

MPoint MItMeshPolygon::center(MSpace::Space space, MStatus* ReturnStatus) const {
    MPointArray points;
    const MStatus status = getPoints(points, space);
    report(ReturnStatus, status);
    // getPoints fails for a zero-vertex polygon, so n below is never zero.
    if (!status) return MPoint();
    double x = 0, y = 0, z = 0;
    for (unsigned int k = 0; k < points.length(); ++k) {
        x += points[k].x, y += points[k].y, z += points[k].z;
    }
    const double n = points.length();
    // The plain average of the corners, e.g. (0,0,0), (2,0,0), (0,2,0) give (2/3, 2/3, 0).
    return MPoint(x / n, y / n, z / n);
}

MStatus MItMeshPolygon::getNormal(MVector& normal, MSpace::Space space) const {
    MPointArray points;
    const MStatus status = getPoints(points, space);
    if (!status) return status;
    MVector sum;
    const unsigned int n = points.length();
    // Sums per-edge terms, wrapping the last corner back to the first. For a counterclockwise
    // triangle (0,0,0), (1,0,0), (0,1,0) only the middle edge adds anything, giving (0,0,1). The
    // sum is then scaled to unit length.
    for (unsigned int k = 0; k < n; ++k) {
        const MPoint& a = points[k];
        const MPoint& b = points[(k + 1) % n];
        sum += MVector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                       (a.x - b.x) * (a.y + b.y));
    }
    normal = sum.normal();
    return status;
}
