/*
 * Plants each point of a set on the connected mesh and writes its position and aim frame. Each
 * point names a triangle in "triID" and carries uv, rotationRGB, intersection and distanceToEdge
 * vectors. compute answers only outPoints and runs plant inside guardedCompute. plant validates
 * the mesh and the set, checks a running device memory tally before each table is read, and hands
 * plain host tables to PlantedPoints. storePlanted then copies the position, aimDirection and
 * aimWorldUp arrays into an output built from the input set. The PlantedPoints object keeps the
 * device tables between plant and its three copyTo calls, so it must outlive every storePlanted
 * call.
 */
#include "pointSuite/sets/zuPlantPoints.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MVectorArray.h>

#include <string>
#include <vector>

#include "common/deviceBytes.h"
#include "common/deviceMemory.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "common/vertexColorLayers.h"
#include "pointSuite/sets/zuPlantPointsKernels.h"

const MTypeId zuPlantPoints::id(0xC5);
MObject zuPlantPoints::inPoints, zuPlantPoints::inMesh, zuPlantPoints::outPoints;

namespace {

// The vector arrays a planted point carries besides "triID", with the message when absent.
struct CarriedArray {
    const char* name;
    const char* missing;
};
// The order here is the carried[0..3] order that PlantedPoints::plant reads ("uv" first).
// Reordering these entries would feed each array to the wrong slot.
const CarriedArray kCarriedArrays[] = {
    {"uv", ": Input array does not contain uv information"},
    {"rotationRGB", ": Input array does not contain rotationRGB information"},
    {"intersection", ": Input array does not contain intersection information"},
    {"distanceToEdge", ": Input array does not contain distanceToEdge information"},
};

// Fills the output's vector array `name` with a planted array, in its own storage.
MStatus storePlanted(MFnArrayAttrsData& output, const char* name, PlantedPoints& planted,
                     PlantedArray array, unsigned int count) {
    double* storage = nullptr;
    // The output array is sized to count vectors and its storage is exposed as doubles, so copyTo
    // writes x, y and z straight into it.
    MStatus status = vectorArrayStorage(output, name, count, storage);
    if (!status) return status;
    bool notFinite = false;
    if (!planted.copyTo(array, storage, &notFinite)) return MS::kFailure;
    // notFinite, set by copyTo, goes to checkFilledVectors with the array's name.
    return checkFilledVectors(output, name, notFinite);
}

}  // namespace

zuPlantPoints::~zuPlantPoints() = default;

void* zuPlantPoints::creator() { return new zuPlantPoints; }

MStatus zuPlantPoints::compute(const MPlug& plug, MDataBlock& block) {
    // Any other plug returns kUnknownParameter, leaving it to Maya.
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute("zuPlantPoints", [&] { return plant(plug, block); });
}

MStatus zuPlantPoints::plant(const MPlug& plug, MDataBlock& block) {
    const MObject node = thisMObject();
    MStatus status;
    MFnMesh mesh;
    // The mesh is read before the points, so a missing mesh fails before any set is checked.
    if (!(status = readInputMesh(block, node, inMesh, mesh))) return status;
    PointSetInput input(node, inPoints);
    if (!(status = input.read(block, ": please supply inPoints"))) return status;
    // triID must be an int array, and its length n is the count that every carried array is
    // checked against.
    if (!input.requireArray("triID", MFnArrayAttrsData::kIntArray,
                            ": Input array does not contain sample-triangle ID information"))
        return MS::kFailure;
    const MIntArray triID = input.set().getIntData("triID");
    const unsigned int n = triID.length();
    // Each carried array must exist as a vector array of exactly n entries, or the compute fails
    // on the first that does not.
    for (const CarriedArray& array : kCarriedArrays)
        if (!input.requireArray(array.name, MFnArrayAttrsData::kVectorArray, array.missing) ||
            !input.checkLength(array.name, input.set().getVectorData(array.name).length(), n, "triID"))
            return MS::kFailure;
    // Per point: the four carried arrays (uv as two floats), the triangle, the position and the up
    // vector, with one array's transfer at a time; then the mesh points; then the corners and a
    // normal per triangle. All of them are on the device together.
    DeviceMemoryTally memory;
    // For n = 1000 this asks for 72000 bytes plus vectorTransferBytes(1000). The mesh points (4
    // bytes per float) and the corners and normals are added to the same tally below.
    if (!memory.fits(72ull * n + vectorTransferBytes(n), "Not enough memory on GPU"))
        return MS::kFailure;
    std::vector<float> hostPoints;
    std::vector<unsigned int> hostCorners;
    if (!(status = readMeshPoints(mesh, hostPoints))) return status;
    if (!memory.fits(4ull * hostPoints.size(), "Not enough memory on GPU")) return MS::kFailure;
    if (!(status = readTriangleCorners(mesh, hostCorners))) return status;
    // Three corner ids make one triangle, so for 30 corners triangleCount is 10, and
    // checkTriangleIds then tests every triID against that count.
    const unsigned int triangleCount = static_cast<unsigned int>(hostCorners.size() / 3);
    if (!memory.fits(4ull * hostCorners.size() + 12ull * triangleCount,
                     "Not enough memory on GPU") ||
        !input.checkTriangleIds(triID, triangleCount))
        return MS::kFailure;

    // The set's arrays are read in place: an MVectorArray copy would copy every vector.
    const MVectorArray carriedArrays[] = {input.set().getVectorData(kCarriedArrays[0].name),
                                          input.set().getVectorData(kCarriedArrays[1].name),
                                          input.set().getVectorData(kCarriedArrays[2].name),
                                          input.set().getVectorData(kCarriedArrays[3].name)};
    CarriedVectors carried[4];
    for (int k = 0; k < 4; ++k) {
        const MString what = input.plugName() + ": '" + kCarriedArrays[k].name + "'";
        // The pointer is the first vector's x, which the device side reads as x, y, z doubles per
        // point. With n = 0 there is no element 0 to index, so nullptr is passed instead.
        carried[k] = {std::string(what.asChar()), n > 0 ? &carriedArrays[k][0].x : nullptr};
    }
    PlantedPoints planted;
    // showDeviceResult turns the DeviceResult into the MStatus returned here. The ids go over as
    // unsigned values.
    status = showDeviceResult(planted.plant(carried, intsAsUnsigned(triID), hostPoints, hostCorners));
    if (!status) return status;

    MFnArrayAttrsData output;
    MObject data;
    // The output starts from the input set, with the three vector arrays that planting fills named
    // as vector arrays.
    status = createPassThroughSet(input.set(),
                                  {{"position", MFnArrayAttrsData::kVectorArray},
                                   {"aimDirection", MFnArrayAttrsData::kVectorArray},
                                   {"aimWorldUp", MFnArrayAttrsData::kVectorArray}},
                                  output, data);
    if (!status) return status;
    // The stores run in order and stop at the first failure, whose status is returned.
    if (!(status = storePlanted(output, "position", planted, PlantedArray::position, n)) ||
        !(status = storePlanted(output, "aimDirection", planted, PlantedArray::aimDirection, n)) ||
        !(status = storePlanted(output, "aimWorldUp", planted, PlantedArray::aimWorldUp, n)))
        return status;
    return setOutputPoints(block, outPoints, plug, data);
}

// inPoints and inMesh are the inputs that outPoints is computed from.
MStatus zuPlantPoints::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints);
    if (!status) return status;
    if (!(status = createMeshInput(inMesh))) return status;
    return addAttributes({&inPoints, &inMesh, &outPoints}, {&inPoints, &inMesh}, outPoints);
}
