/*
 * Computes an integer "objectIndex" for every point of the input set on the device, from a base
 * id, weighted randomId candidates, per-layer vertex colour ids from the mesh and an optional
 * per-point colour. computeIds reads and checks each input into an ObjectIdInputs. It counts the
 * device bytes each part needs in one DeviceMemoryTally, so an oversized set fails before any
 * launch. The inputs are then moved into computeObjectIds, and the indices it leaves in an
 * ObjectIndexTable are copied into a pass-through copy of the point set. Integer inputs are
 * refused when negative, since each is cast to unsigned.
 */
#include "pointSuite/attributes/zuPointsObjectId.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>

#include <cmath>
#include <utility>
#include <vector>

#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/meshLayers.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "common/vertexColorLayers.h"
#include "pointSuite/attributes/zuPointsObjectIdKernels.h"

const MTypeId zuPointsObjectId::id(0xB8);
MObject zuPointsObjectId::inPoints, zuPointsObjectId::outPoints, zuPointsObjectId::inMesh,
    zuPointsObjectId::baseId, zuPointsObjectId::seed;
MObject zuPointsObjectId::randomId, zuPointsObjectId::randomIdVal, zuPointsObjectId::randomIdProbability;
MObject zuPointsObjectId::vertexColor, zuPointsObjectId::vertexColorId1, zuPointsObjectId::vertexColorId2,
    zuPointsObjectId::vertexColorId3;
MObject zuPointsObjectId::inColor, zuPointsObjectId::inColorIds;

namespace {

const char kNodeName[] = "zuPointsObjectId";
// This is the number of draws in the random table, used only when something reads randoms (see
// drawsRandoms).
constexpr unsigned int kRandomTableSize = 10000;

// The randomId candidates into inputs, in stored order, negative weights raised to 0.
MStatus readCandidates(MDataBlock& block, const MString& nodeName, DeviceMemoryTally& memory,
                       ObjectIdInputs& inputs) {
    MStatus status;
    MArrayDataHandle array = block.inputArrayValue(zuPointsObjectId::randomId, &status);
    STATUS_RETURN_ON_ERROR(status, "block.inputArrayValue(randomId)");
    const unsigned int count = array.elementCount(&status);
    STATUS_RETURN_ON_ERROR(status, "randomCount = randomDataHandle.elementCount");
    // Each candidate takes 8 bytes, a 4-byte id and a 4-byte weight. The check runs before any
    // element is read.
    if (!memory.fits(8ull * count, "Not enough memory on GPU for random input data")) return MS::kFailure;
    double total = 0;
    status = forEachArrayElement(block, zuPointsObjectId::randomId, count, [&](unsigned int k, MDataHandle& element) {
        const int value = element.child(zuPointsObjectId::randomIdVal).asInt();
        const float weight = element.child(zuPointsObjectId::randomIdProbability).asFloat();
        const MString lead = nodeName + ".randomId[" + static_cast<int>(k) + "].";
        // A negative id would wrap when cast to unsigned, so it fails here. A non-finite weight
        // also fails. A finite negative weight is kept as 0 below and adds nothing to total.
        if (!checkNonNegative(lead + "randomIdVal", value) || !checkFinite(lead + "randomIdProbability", weight))
            return MStatus(MS::kFailure);
        inputs.candidateIds.push_back(static_cast<unsigned int>(value));
        inputs.candidateWeights.push_back(weight < 0 ? 0.0f : weight);
        // The sum runs in double so that the test below sees the true total even past the float
        // range.
        total += inputs.candidateWeights.back();
        return MStatus(MS::kSuccess);
    });
    if (!status) return status;
    // The weights are summed into a running sum on the device, so the total must stay below
    // 3.0e38. Two weights of 2e38 give 4e38 and are refused.
    if (!(total <= 3.0e38)) {
        MGlobal::displayError(nodeName + ".randomId: the weights sum beyond the float range");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// Appends three ids per layer, red, green then blue, so on success rgbId grows by 3 × count. A
// negative id fails the whole read, and the message names the plug by its channel number.
MStatus readLayerIds(MDataBlock& block, const MString& nodeName, unsigned int count, std::vector<unsigned int>& rgbId) {
    return forEachArrayElement(block, zuPointsObjectId::vertexColor, count, [&](unsigned int l, MDataHandle& element) {
        const MString lead = nodeName + ".vertexColor[" + static_cast<int>(l) + "].vertexColorId";
        int channel = 0;
        for (const MObject* child : {&zuPointsObjectId::vertexColorId1, &zuPointsObjectId::vertexColorId2,
                                     &zuPointsObjectId::vertexColorId3}) {
            const int id = element.child(*child).asInt();
            // The pre-increment gives the suffixes 1, 2 and 3, matching vertexColorId1 to
            // vertexColorId3.
            if (!checkNonNegative(lead + (++channel), id)) return MStatus(MS::kFailure);
            rgbId.push_back(static_cast<unsigned int>(id));
        }
        return MStatus(MS::kSuccess);
    });
}

}  // namespace

zuPointsObjectId::~zuPointsObjectId() = default;

void* zuPointsObjectId::creator() { return new zuPointsObjectId; }

MStatus zuPointsObjectId::compute(const MPlug& plug, MDataBlock& block) {
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute(kNodeName, [&] { return computeIds(plug, block); });
}

MStatus zuPointsObjectId::computeIds(const MPlug& plug, MDataBlock& block) {
    PointSetInput input(thisMObject(), inPoints);
    MStatus status = input.read(block, ": missing inPoints");
    if (!status) return status;
    if (!input.requireArray("position", MFnArrayAttrsData::kVectorArray, ": 'position' vectorArray missing"))
        return MS::kFailure;
    // n, the length of the position array, sizes the layer read, the colour check, the memory
    // tally and the output.
    const unsigned int n = input.set().getVectorData("position").length();
    const MString nodeName = MFnDependencyNode(thisMObject()).name();
    const int base = block.inputValue(baseId, &status).asInt();
    STATUS_RETURN_ON_ERROR(status, "handle = block.inputValue( baseId )");
    const int seedValue = block.inputValue(seed).asInt();
    // Both values are cast to unsigned further down, so a negative one must stop here.
    if (!checkNonNegative(thisMObject(), baseId, base) || !checkNonNegative(thisMObject(), seed, seedValue))
        return MS::kFailure;
    ObjectIdInputs inputs;
    DeviceMemoryTally memory;
    status = readCandidates(block, nodeName, memory, inputs);
    if (!status) return status;

    MeshLayers mesh;
    const MeshLayerRules rules{inMesh, vertexColor, "vertexColor", "zuPointsObjectId: Points UV missing", false,
                               MColor(0, 0, 0, 0), kNodeName, 12, true};
    // The lambda receives the layer count and fills inputs.layerIds, three ids per layer.
    status = readMeshLayers(block, thisMObject(), input, n, rules, [&](unsigned int count) {
        return readLayerIds(block, nodeName, count, inputs.layerIds);
    }, memory, mesh);
    if (!status) return status;
    const VertexColorLayers& layers = mesh.layers;
    if (!readPerPointColor(block, thisMObject(), inColor, n, inputs.hasColor, inputs.color)) return MS::kFailure;
    MDataHandle colorIdsHandle = block.inputValue(inColorIds);
    const int* colorIdsView = colorIdsHandle.asInt3();  // valid while the handle lives
    // The three ids are copied at once, so they are held apart from the handle's lifetime.
    const int colorIds[3] = {colorIdsView[0], colorIdsView[1], colorIdsView[2]};
    // The random table is drawn only when layers, candidates or a colour are present. Otherwise
    // randomCount is 0 and the table adds no bytes.
    const bool drawsRandoms = layers.count > 0 || !inputs.candidateIds.empty() || inputs.hasColor;
    // The tally below counts 12 bytes per point for the colour, 4 per output index and 4 per
    // random draw. For n = 1000 with a colour, that is 16000 bytes plus 40000 for a 10000-draw
    // table.
    inputs.randomCount = drawsRandoms ? kRandomTableSize : 0;
    // The colours, the output and the random table.
    if (!memory.fits((inputs.hasColor ? 12ull * n : 0) + 4ull * n, "Not enough memory on GPU") ||
        !memory.fits(4ull * inputs.randomCount, "Not enough memory on GPU for random data"))
        return MS::kFailure;

    inputs.baseId = static_cast<unsigned int>(base);
    inputs.layers = mesh.takeTables();
    for (int k = 0; k < 3; ++k) inputs.colorIds[k] = static_cast<unsigned int>(colorIds[k]);
    inputs.seed = static_cast<unsigned int>(seedValue);
    ObjectIndexTable ids;
    // inputs is moved in and its tables are taken over; it is not read again.
    status = showDeviceResult(computeObjectIds(std::move(inputs), n, ids));
    if (!status) return status;
    // The pointer stays valid while ids lives, which covers the storeInts call below.
    const unsigned int* hostIds = ids.hostValues();

    MFnArrayAttrsData output;
    MObject data;
    status = createPassThroughSet(input.set(), {{"objectIndex", MFnArrayAttrsData::kIntArray}}, output, data);
    if (!status) return status;
    status = storeInts(output, "objectIndex", hostIds, n);
    if (!status) return status;
    return setOutputPoints(block, outPoints, plug, data);
}

// randomIdVal, randomIdProbability and the three vertexColorId plugs are created before the
// compound arrays that take them as children. randomIdProbability defaults to 1.0, the others to
// 0.
MStatus zuPointsObjectId::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints, true);
    if (!status) return status;
    if (!(status = createMeshInput(inMesh, true))) return status;
    using T = MFnNumericData;
    status = createNumericInputs({
        {&baseId, "baseId", "bid", T::kInt, 0, true, false, 0, 0},
        {&seed, "seed", "s", T::kInt, 0, true, false, 0, 0},
        {&randomIdVal, "randomIdVal", "ridv", T::kInt, 0, true, false, 0, 0},
        {&randomIdProbability, "randomIdProbability", "ridp", T::kFloat, 1.0, true, false, 0, 0},
        {&vertexColorId1, "vertexColorId1", "vci1", T::kInt, 0, true, false, 0, 0},
        {&vertexColorId2, "vertexColorId2", "vci2", T::kInt, 0, true, false, 0, 0},
        {&vertexColorId3, "vertexColorId3", "vci3", T::kInt, 0, true, false, 0, 0},
        {&inColorIds, "inColorIds", "ici", T::k3Int, 0},
    });
    if (!status) return status;
    status = createCompoundArray(randomId, "randomId", "rid", {&randomIdVal, &randomIdProbability}, false);
    if (!status) return status;
    status = createCompoundArray(vertexColor, "vertexColor", "vc", {&vertexColorId1, &vertexColorId2, &vertexColorId3},
                                 false);
    if (!status) return status;
    if (!(status = createVectorArrayInput(inColor, "inColor", "ic"))) return status;
    // The second list names every input handed in alongside outPoints. The compound children are
    // not listed and reach the node through their compounds.
    return addAttributes({&inPoints, &outPoints, &inMesh, &baseId, &seed, &randomId, &vertexColor, &inColor,
                          &inColorIds},
                         {&inPoints, &inMesh, &baseId, &seed, &randomId, &vertexColor, &inColor, &inColorIds},
                         outPoints);
}
