// The deformer base and the iterator over a geometry's points it hands to deform.
#include "data/HostText.h"
#include "mesh/Deformer.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MItGeometry.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>

#include "graph/Node.h"
#include "mesh/MeshData.h"

// These attribute objects are set by deformerAttributes(). compute compares plugs with outputGeom
// and reads input and inputGeom through them, so it relies on deformerAttributes() having run
// first.
MObject MPxDeformerNode::input;
MObject MPxDeformerNode::inputGeom;
MObject MPxDeformerNode::groupId;
MObject MPxDeformerNode::outputGeom;
MObject MPxDeformerNode::envelope;

namespace mayahost {

// The lambda runs once, on the first call, through function-local static initialisation, and every
// later call returns the same list. The list holds only the three top-level attributes;
// inputGeometry and groupId are reached as children of input.
const std::vector<AttributePtr>& deformerAttributes() {
    static const std::vector<AttributePtr> list = [] {
        MFnTypedAttribute typed;
        MPxDeformerNode::inputGeom = typed.create("inputGeometry", "ig", MFnData::kMesh);
        // A function set applies each setter to the attribute it created last. So this call
        // affects inputGeometry, and the later setters on typed affect outputGeometry.
        typed.setStorable(false);
        MFnNumericAttribute numeric;
        MPxDeformerNode::groupId = numeric.create("groupId", "gi", MFnNumericData::kInt, 0);
        MFnCompoundAttribute compound;
        MPxDeformerNode::input = compound.create("input", "ip");
        compound.addChild(MPxDeformerNode::inputGeom);
        compound.addChild(MPxDeformerNode::groupId);
        // Making input an array gives one geometry per element. compute pairs input[k] with
        // outputGeometry[k].
        compound.setArray(true);
        MPxDeformerNode::outputGeom = typed.create("outputGeometry", "og", MFnData::kMesh);
        typed.setArray(true);
        typed.setWritable(false);
        typed.setStorable(false);
        // compute fills outputGeometry through an MArrayDataBuilder and stores all its elements in
        // one call.
        typed.setUsesArrayDataBuilder(true);
        MPxDeformerNode::envelope = numeric.create("envelope", "en", MFnNumericData::kFloat, 1.0);
        numeric.setKeyable(true);
        std::vector<AttributePtr> attributes;
        // hostObject gives the host object behind each MObject. dynamic_pointer_cast yields an
        // empty pointer for any object that is not an Attribute.
        for (const MObject* a :
             {&MPxDeformerNode::input, &MPxDeformerNode::outputGeom, &MPxDeformerNode::envelope})
            attributes.push_back(std::dynamic_pointer_cast<Attribute>(mayahost::hostObject(*a)));
        return attributes;
    }();
    return list;
}

namespace {

// Copies the mesh's float points, index for index, into the double-precision array that the
// MItGeometry edits.
MPointArray pointsOf(const MeshGeometry& mesh) {
    MPointArray points;
    points.setLength(unsigned(mesh.points().size()));
    for (size_t i = 0; i < mesh.points().size(); ++i) {
        const MeshPoint& p = mesh.points()[i];
        points[unsigned(i)] = MPoint(p.x, p.y, p.z);
    }
    return points;
}

// Narrows the edited points back to float and returns setPoints' answer. compute treats false as
// non-finite deformed points.
bool setPointsOf(MeshGeometry& mesh, const MPointArray& points) {
    std::vector<MeshPoint> stored(points.length());
    for (unsigned i = 0; i < points.length(); ++i)
        stored[i] = MeshPoint{float(points[i].x), float(points[i].y), float(points[i].z)};
    return mesh.setPoints(std::move(stored));
}

}  // namespace

}  // namespace mayahost

// ---- MPxDeformerNode

MPxDeformerNode::MPxDeformerNode() = default;
MPxDeformerNode::~MPxDeformerNode() = default;

// The base deform changes no point. Each input geometry therefore reaches its output as an
// unchanged copy.
MStatus MPxDeformerNode::deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) {
    return MS::kSuccess;
}

// A single shared null MObject, returned by reference: the base deformer has no accessory
// attribute.
MObject& MPxDeformerNode::accessoryAttribute() const {
    static MObject none;
    return none;
}

// Deformers that do not override this report kNotImplemented.
MStatus MPxDeformerNode::accessoryNodeSetup(MDagModifier&) { return MS::kNotImplemented; }

// Each element of input gives the element of outputGeom of the same index. A geometry that
// fails to deform keeps the output it had, and the compute reports the failure.
MStatus MPxDeformerNode::compute(const MPlug& plug, MDataBlock& block) {
    // An element plug such as outputGeometry[2] is judged by its array plug. A request for any
    // element therefore rebuilds the whole output array.
    MPlug top = plug.isElement() ? plug.array() : plug;
    // A plug other than outputGeometry returns kUnknownParameter before the data block is touched.
    if (top != outputGeom) return MS::kUnknownParameter;
    MArrayDataHandle inputs = block.inputArrayValue(input);
    MArrayDataHandle outputs = block.outputArrayValue(outputGeom);
    // Outputs go into one builder that is stored only at the end. The stored array therefore
    // changes all at once or not at all.
    MArrayDataBuilder builder = outputs.builder();
    MStatus result;
    const unsigned count = inputs.elementCount();
    // The loop walks only the input elements that exist, which may be sparse. elementIndex(), not
    // k, names the output element, so inputs 0 and 3 fill outputs 0 and 3.
    for (unsigned k = 0; k < count; ++k, inputs.next()) {
        const unsigned index = inputs.elementIndex();
        auto source = std::dynamic_pointer_cast<mayahost::MeshData>(
            mayahost::hostObject(inputs.inputValue().child(inputGeom).data()));
        // An input element without mesh data gets a null output element. The index stays occupied,
        // so outputs keep lining up with inputs.
        if (!source) {
            builder.addElement(index).set(MObject());
            continue;
        }
        // deform works on the object clone() returned, not on source. Each output is a MeshData of
        // its own.
        auto mesh = std::static_pointer_cast<mayahost::MeshData>(source->clone());
        MItGeometry iterator(mayahost::pointsOf(mesh->geometry));
        // deform is passed an identity matrix, and the element index serves as its multiIndex.
        MStatus status = deform(block, iterator, MMatrix(), index);
        // Points are written back only after a successful deform. A false result from setPointsOf
        // becomes a displayed error naming the plug, and that error is also the status.
        if (status && !mayahost::setPointsOf(mesh->geometry, iterator.points_)) {
            const std::string message =
                plug.name().asChar() + std::string(": the deformed points are not finite");
            MGlobal::displayError(message.c_str());
            status = mayahost::statusWithText(MS::kFailure, message.c_str());
        }
        // A failure is kept in result while the remaining elements are still processed. Because
        // result is then a failure, neither the builder nor setClean is applied, and the plug
        // stays dirty.
        if (!status) {
            result = status;
            continue;
        }
        builder.addElement(index).set(mayahost::objectFor(std::shared_ptr<mayahost::Data>(mesh)));
    }
    if (!result) return result;
    outputs.set(builder);
    // Marks the whole output array clean, so later reads of any element do not run compute again.
    block.setClean(top);
    return MS::kSuccess;
}

// ---- MItGeometry

bool MItGeometry::isDone(MStatus* status) const {
    // The iterator is done once current_ reaches the point count. With zero points it starts done.
    if (status) *status = MS::kSuccess;
    return current_ >= points_.length();
}

// At the end, next fails instead of moving current_ past the point count.
MStatus MItGeometry::next() {
    if (current_ >= points_.length()) return MS::kFailure;
    ++current_;
    return MS::kSuccess;
}

MStatus MItGeometry::reset() {
    current_ = 0;
    return MS::kSuccess;
}

int MItGeometry::index(MStatus* status) const {
    // Once done, the status is a failure, but the returned index is still current_, which equals
    // the count.
    if (status) *status = isDone() ? MStatus(MS::kFailure) : MStatus();
    return int(current_);
}

int MItGeometry::count(MStatus* status) const {
    if (status) *status = MS::kSuccess;
    return int(points_.length());
}

// Past the end, this returns a default MPoint and, when asked, a failure status.
MPoint MItGeometry::position(MSpace::Space, MStatus* status) const {
    if (isDone()) {
        if (status) *status = MS::kFailure;
        return MPoint();
    }
    if (status) *status = MS::kSuccess;
    return points_[current_];
}

MStatus MItGeometry::setPosition(const MPoint& point, MSpace::Space) {
    if (isDone()) return MS::kFailure;
    points_[current_] = point;
    return MS::kSuccess;
}

// Copies every point whatever the iterator's position.
MStatus MItGeometry::allPositions(MPointArray& points, MSpace::Space) const {
    points = points_;
    return MS::kSuccess;
}

// Only a same-length array is accepted. This keeps one point per mesh vertex for compute's
// write-back through setPointsOf.
MStatus MItGeometry::setAllPositions(const MPointArray& points, MSpace::Space) {
    if (points.length() != points_.length())
        return mayahost::statusWithText(MS::kInvalidParameter,
                       "(kInvalidParameter): The point count differs from the geometry's");
    points_ = points;
    return MS::kSuccess;
}
