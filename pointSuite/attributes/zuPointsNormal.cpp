/*
 * Gives each sampled point the flat normal of the mesh triangle its "triID" entry names, and
 * writes it as a "normal" vector array on a pass-through copy of the input point set.
 * computeNormals reads the mesh and the point set and checks every triangle id against the mesh's
 * triangle count. It then has the device compute one unit normal per triangle, and normalsOfPoints
 * gathers one normal per point on the host. compute answers only for outPoints and runs
 * computeNormals inside guardedCompute.
 */
#include "pointSuite/attributes/zuPointsNormal.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>

#include <vector>

#include "common/deviceMemory.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "common/vertexColorLayers.h"
#include "pointSuite/attributes/zuPointsNormalKernels.h"

const MTypeId zuPointsNormal::id(0xC1);
MObject zuPointsNormal::inPoints, zuPointsNormal::inMesh, zuPointsNormal::outPoints;

namespace {

const char kNodeName[] = "zuPointsNormal";

// normals[3i..3i+2] = the face normal of point i's triangle (all indices checked).
std::vector<float> normalsOfPoints(const std::vector<float>& faceNormals, const MIntArray& triID) {
    // There is one x, y, z triple per point, and an empty triID gives an empty vector. The reads
    // below rely on computeNormals having checked every id against the triangle count first. For
    // triID[i] = 4, point i copies faceNormals[12..14].
    std::vector<float> normals(3ull * triID.length());
    for (unsigned int i = 0; i < triID.length(); ++i) {
        const float* n = faceNormals.data() + 3ull * static_cast<unsigned int>(triID[i]);
        normals[3ull * i] = n[0], normals[3ull * i + 1] = n[1], normals[3ull * i + 2] = n[2];
    }
    return normals;
}

}  // namespace

zuPointsNormal::~zuPointsNormal() = default;

void* zuPointsNormal::creator() { return new zuPointsNormal; }

MStatus zuPointsNormal::compute(const MPlug& plug, MDataBlock& block) {
    // Any other plug gets kUnknownParameter, which leaves that plug to Maya.
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute(kNodeName, [&] { return computeNormals(plug, block); });
}

MStatus zuPointsNormal::computeNormals(const MPlug& plug, MDataBlock& block) {
    MStatus status;
    MFnMesh mesh;
    if (!(status = readInputMesh(block, thisMObject(), inMesh, mesh))) return status;
    PointSetInput input(thisMObject(), inPoints);
    status = input.read(block, ": please supply inPoints");
    if (!status) return status;
    if (!input.requireArray("triID", MFnArrayAttrsData::kIntArray,
                            ": Input array does not contain sample-triangle ID information"))
        return MS::kFailure;
    const MIntArray triID = input.set().getIntData("triID");

    std::vector<float> points;
    std::vector<unsigned int> corners;
    status = readMeshPoints(mesh, points);
    if (!status) return status;
    status = readTriangleCorners(mesh, corners);
    if (!status) return status;
    // corners holds three vertex ids per triangle, so 36 ids give 12 triangles.
    const unsigned int triangleCount = static_cast<unsigned int>(corners.size() / 3);
    // This check runs before any device work, and before normalsOfPoints indexes faceNormals by
    // these ids.
    if (firstTriangleOutOfRange(triID, triangleCount) >= 0) {
        MGlobal::displayError("zuPointsNormal: sample triId out of range, probably wrong inMesh input");
        return MS::kFailure;
    }
    // The points, the corner list and a normal per triangle.
    const unsigned long long bytes = 4ull * points.size() + 4ull * corners.size() + 12ull * triangleCount;
    // For 100 vertices (300 floats) and 50 triangles (150 corners), the need is 1200 + 600 + 600 =
    // 2400 bytes.
    if (!deviceMemoryFits(bytes, "zuPointsNormal: Not enough memory on GPU")) return MS::kFailure;
    std::vector<float> faceNormals;
    status = showDeviceResult(computeFaceNormals(points, corners, faceNormals));
    if (!status) return status;

    MFnArrayAttrsData output;
    MObject data;
    status = createPassThroughSet(input.set(), {{"normal", MFnArrayAttrsData::kVectorArray}}, output, data);
    if (!status) return status;
    const std::vector<float> normals = normalsOfPoints(faceNormals, triID);
    // This writes one three-component vector per point, triID.length() of them, the same count
    // normalsOfPoints built.
    status = storeVectors(output, "normal", normals.data(), triID.length(), 3, plug.name());
    if (!status) return status;
    return setOutputPoints(block, outPoints, plug, data);
}

MStatus zuPointsNormal::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints);
    if (!status) return status;
    status = createMeshInput(inMesh);
    if (!status) return status;
    return addAttributes({&inPoints, &inMesh, &outPoints}, {&inPoints, &inMesh}, outPoints);
}
