/*
 * Computes a "scale" vector for every point of an incoming point set and puts the set, with that
 * array, on outPoints. compute hands the outPoints plug to computeScales through guardedCompute.
 * computeScales reads and checks the settings, the optional per-point colour and the mesh's
 * vertex-colour layers, then tests the device memory. computePointScales then writes the scales
 * straight into the output array's storage. initialize creates the plugs, with the three per-layer
 * attributes grouped under the vertexColor compound.
 */
#include "pointSuite/attributes/zuPointsScale.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MGlobal.h>

#include <utility>
#include <vector>

#include "common/deviceBytes.h"
#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/meshLayers.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "common/vertexColorLayers.h"
#include "pointSuite/attributes/zuPointsScaleKernels.h"

const MTypeId zuPointsScale::id(0xB7);
MObject zuPointsScale::inPoints, zuPointsScale::outPoints, zuPointsScale::inMesh;
MObject zuPointsScale::uniform, zuPointsScale::scaleX, zuPointsScale::scaleY, zuPointsScale::scaleZ,
    zuPointsScale::seed;
MObject zuPointsScale::scaleRandomX, zuPointsScale::scaleRandomY, zuPointsScale::scaleRandomZ;
MObject zuPointsScale::inColorFactor, zuPointsScale::inColor;
MObject zuPointsScale::vertexColor, zuPointsScale::vertexColorType, zuPointsScale::vertexColorFactor,
    zuPointsScale::vertexColorWeight;

namespace {

const char kNodeName[] = "zuPointsScale";
// The count of random numbers drawn when any spread is non-zero; at 4 bytes each it adds 4000
// bytes to the memory estimate.
constexpr unsigned int kRandomTableSize = 1000;

// Stops at the first value that fails. Scales and spreads must be finite, inColorFactor is clamped
// into [0, 1] by clampFinite, and the seed is cast to unsigned only after checkNonNegative passes,
// so -1 never becomes 4294967295.
MStatus readSettings(MDataBlock& block, const MObject& node, ScaleSettings& settings) {
    MStatus status;
    settings.uniform = block.inputValue(zuPointsScale::uniform, &status).asBool();
    STATUS_RETURN_ON_ERROR(status, "handle = block.inputValue( uniform );");
    const MObject* scales[] = {&zuPointsScale::scaleX, &zuPointsScale::scaleY, &zuPointsScale::scaleZ};
    const MObject* spreads[] = {&zuPointsScale::scaleRandomX, &zuPointsScale::scaleRandomY,
                                &zuPointsScale::scaleRandomZ};
    // Each axis reads and checks its scale and its spread before the next axis is read.
    for (int k = 0; k < 3; ++k) {
        settings.scale[k] = block.inputValue(*scales[k]).asFloat();
        settings.spread[k] = block.inputValue(*spreads[k]).asFloat();
        if (!checkFinite(node, *scales[k], settings.scale[k]) ||
            !checkFinite(node, *spreads[k], settings.spread[k]))
            return MS::kFailure;
    }
    settings.inColorFactor = block.inputValue(zuPointsScale::inColorFactor, &status).asFloat();
    STATUS_RETURN_ON_ERROR(status, "handle = block.inputValue( inColorFactor, &status );");
    if (!clampFinite(node, zuPointsScale::inColorFactor, 0, 1, settings.inColorFactor))
        return MS::kFailure;
    const int seed = block.inputValue(zuPointsScale::seed).asInt();
    if (!checkNonNegative(node, zuPointsScale::seed, seed)) return MS::kFailure;
    settings.seed = static_cast<unsigned int>(seed);
    return MS::kSuccess;
}

}  // namespace

zuPointsScale::~zuPointsScale() = default;

void* zuPointsScale::creator() { return new zuPointsScale; }

MStatus zuPointsScale::compute(const MPlug& plug, MDataBlock& block) {
    // Any plug other than outPoints is left to Maya.
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute(kNodeName, [&] { return computeScales(plug, block); });
}

MStatus zuPointsScale::computeScales(const MPlug& plug, MDataBlock& block) {
    PointSetInput input(thisMObject(), inPoints);
    MStatus status = input.read(block, ": please supply points vector");
    if (!status) return status;
    if (!input.requireArray("position", MFnArrayAttrsData::kVectorArray, ": 'position' vector missing"))
        return MS::kFailure;
    // n is the length of "position", and the colour, layer, output and memory sizes below are all
    // counted from it.
    const unsigned int n = input.set().getVectorData("position").length();
    ScaleInputs inputs;
    // A reference into inputs, so it sees what readSettings writes. It is not read after inputs is
    // moved into computePointScales.
    const ScaleSettings& settings = inputs.settings;
    status = readSettings(block, thisMObject(), inputs.settings);
    if (!status) return status;

    // The colour is read only when inColorFactor is above 0. At 0, hasColor stays false and no
    // colour bytes are counted.
    if (settings.inColorFactor > 0 &&
        !readPerPointColor(block, thisMObject(), inColor, n, inputs.hasColor, inputs.color))
        return MS::kFailure;

    // Layers, with where each point lies on the mesh.
    MeshLayers mesh;
    LayerSettings layerSettings;
    DeviceMemoryTally memory;
    const MeshLayerRules rules{inMesh, vertexColor, "influences", "zuPointsScale: Points UV missing", false,
                               MColor(1, 1, 1, 1), kNodeName, 10, true};
    // readMeshLayers calls the lambda with a count, and readLayerSettings reads that many layers'
    // type, weight and factor into layerSettings.
    status = readMeshLayers(block, thisMObject(), input, n, rules, [&](unsigned int count) {
        return readLayerSettings(block, thisMObject(), vertexColor, vertexColorType, vertexColorWeight,
                                 &vertexColorFactor, count, layerSettings);
    }, memory, mesh);
    if (!status) return status;
    // The colours, the output with its transfer down, and the random table.
    inputs.randomCount = settings.isRandom() ? kRandomTableSize : 0;
    // Colour takes 12 bytes a point when present, the scales 12 bytes a point, plus their transfer
    // and 4 bytes per random number. For n = 1000 with colour and a spread: 12000 + 12000 +
    // vectorTransferBytes(1000) + 4000. The tally was also handed to readMeshLayers.
    const unsigned long long bytes = (inputs.hasColor ? 12ull * n : 0) + 12ull * n +
                                     vectorTransferBytes(n) + 4ull * inputs.randomCount;
    if (!memory.fits(bytes, "Not enough memory on GPU")) return MS::kFailure;

    MFnArrayAttrsData output;
    MObject data;
    // The output set is made from input.set() with a "scale" vector array. vectorArrayStorage
    // gives that array n points of x, y, z doubles in turn, which the kernel fills in place.
    status = createPassThroughSet(input.set(), {{"scale", MFnArrayAttrsData::kVectorArray}}, output, data);
    if (!status) return status;
    double* scale = nullptr;
    status = vectorArrayStorage(output, "scale", n, scale);
    if (!status) return status;
    // Moved rather than copied; mesh and layerSettings are not used after this.
    inputs.layers = mesh.takeTables();
    inputs.layerTypes = std::move(layerSettings.types);
    inputs.layerWeights = std::move(layerSettings.weights);
    inputs.layerFactors = std::move(layerSettings.factors);
    bool notFinite = false;
    // computePointScales takes over inputs. A failure has already been written where it happened,
    // and showDeviceResult turns the result into a status.
    status = showDeviceResult(computePointScales(std::move(inputs), n, scale, notFinite));
    if (!status) return status;
    // notFinite is set when any component came out NaN or infinite, and checkFilledVectors reports
    // it under the output plug's name.
    status = checkFilledVectors(output, "scale", notFinite, plug.name());
    if (!status) return status;
    return setOutputPoints(block, outPoints, plug, data);
}

MStatus zuPointsScale::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints);
    if (!status) return status;
    if (!(status = createMeshInput(inMesh, true))) return status;
    using T = MFnNumericData;
    status = createNumericInputs({
        {&uniform, "uniform", "u", T::kBoolean, 1},
        {&scaleX, "scaleX", "sx", T::kFloat, 1.0},
        {&scaleY, "scaleY", "sy", T::kFloat, 1.0},
        {&scaleZ, "scaleZ", "sz", T::kFloat, 1.0},
        {&seed, "seed", "s", T::kInt, 0, true, false, 0, 0},
        {&scaleRandomX, "scaleRandomX", "srx", T::kFloat, 0.0, true, false, 0, 0},
        {&scaleRandomY, "scaleRandomY", "sry", T::kFloat, 0.0, true, false, 0, 0},
        {&scaleRandomZ, "scaleRandomZ", "srz", T::kFloat, 0.0, true, false, 0, 0},
        {&inColorFactor, "inColorFactor", "icf", T::kFloat, 1.0, true, true, 0, 1},
        {&vertexColorType, "vertexColorType", "vct", T::kShort, 0, true, true, 0, 1},
        {&vertexColorFactor, "vertexColorFactor", "vcf", T::kFloat, 1.0},
        {&vertexColorWeight, "vertexColorWeight", "vcw", T::kFloat, 1.0, true, true, 0, 1},
    });
    if (!status) return status;
    if (!(status = createVectorArrayInput(inColor, "inColor", "ic"))) return status;
    // The type, factor and weight created above become children of this compound array, which is
    // why they are missing from the addAttributes lists.
    status = createCompoundArray(vertexColor, "vertexColor", "vc",
                                 {&vertexColorType, &vertexColorFactor, &vertexColorWeight}, true);
    if (!status) return status;
    return addAttributes({&inPoints, &outPoints, &inMesh, &uniform, &scaleX, &scaleY, &scaleZ, &seed,
                          &scaleRandomX, &scaleRandomY, &scaleRandomZ, &inColorFactor, &inColor, &vertexColor},
                         {&inPoints, &inMesh, &uniform, &scaleX, &scaleY, &scaleZ, &seed, &scaleRandomX,
                          &scaleRandomY, &scaleRandomZ, &inColorFactor, &inColor, &vertexColor},
                         outPoints);
}
