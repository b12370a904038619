/*
 * Computes per point an aim direction, a world-up vector and an RGB rotation, plus an intersection
 * and a distance to edge with localAimDirection on, and writes them with a constant rotationType
 * of 1 onto a pass-through copy of the point set. computeRotations checks the settings, then the
 * point arrays, per-point colour and mesh layers, tallying device bytes. It uploads positions and
 * normals into a RotationTables and runs computeFrames. When the active layer has type 1, results
 * are downloaded and compacted to the points its visible mask keeps; otherwise each is copied from
 * the device into its output array.
 */
#include "pointSuite/attributes/zuPointsRotation.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MGlobal.h>

#include <algorithm>
#include <cmath>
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
#include "pointSuite/attributes/zuPointsRotationKernels.h"

using R = zuPointsRotation;

const MTypeId zuPointsRotation::id(0xB3);
MObject R::inPoints, R::inMesh, R::outPoints, R::localAimDirection;
MObject R::target, R::targetX, R::targetY, R::targetZ;
MObject R::activeLayer, R::offsetR, R::offsetG, R::offsetB, R::seed;
MObject R::randomR, R::randomG, R::randomB, R::randomAmplitudeR, R::randomAmplitudeG, R::randomAmplitudeB;
MObject R::minRandSpeedR, R::minRandSpeedG, R::minRandSpeedB, R::maxRandSpeedR, R::maxRandSpeedG, R::maxRandSpeedB;
MObject R::randTimeR, R::randTimeG, R::randTimeB;
MObject R::addColorMode, R::inColorFactor, R::inColor;
MObject R::vertexColor, R::vertexColorType, R::vertexColorWeight;

namespace {

const char kNodeName[] = "zuPointsRotation";
// This is the number of draws in the random table, which is counted and built only when
// settings.isRandom.
constexpr unsigned int kRandomTableSize = 10000;

// Reads the float inputs in order into values, each refused when not finite and clamped to
// [low, high] when it has limits.
bool readFloats(MDataBlock& block, const MObject& node, std::initializer_list<const MObject*> attributes,
                float* values, bool clamped = false, float low = 0, float high = 1) {
    // Values are written in attribute order, and the pointer advances one per attribute, so values
    // needs room for all of them. On the first refusal it returns false, with the earlier values
    // already written.
    for (const MObject* attribute : attributes) {
        float value = block.inputValue(*attribute).asFloat();
        if (clamped ? !clampFinite(node, *attribute, low, high, value) : !checkFinite(node, *attribute, value))
            return false;
        *values++ = value;
    }
    return true;
}

// Fills settings from the node's plugs in a fixed order. Any refused value fails the whole read,
// and computeRotations calls this before reading inPoints.
MStatus readSettings(MDataBlock& block, const MObject& node, RotationSettings& settings) {
    MStatus status;
    if (!readFloats(block, node, {&R::targetX, &R::targetY, &R::targetZ}, settings.target)) return MS::kFailure;
    settings.addMode = block.inputValue(R::addColorMode, &status).asBool();
    STATUS_RETURN_ON_ERROR(status, "handle = block.inputValue( addColorMode, &status );");
    if (!readFloats(block, node, {&R::inColorFactor}, &settings.inColorFactor, true, 0, 1)) return MS::kFailure;
    settings.localAim = block.inputValue(R::localAimDirection, &status).asBool();
    STATUS_RETURN_ON_ERROR(status, "handle = localAimDirection;");
    settings.activeLayer = block.inputValue(R::activeLayer).asInt();
    // offsetR is clamped to [-1, 1]. offsetG and offsetB are only checked for being finite, and
    // they land in offset[1] and offset[2].
    if (!readFloats(block, node, {&R::offsetR}, settings.offset, true, -1, 1) ||
        !readFloats(block, node, {&R::offsetG, &R::offsetB}, settings.offset + 1))
        return MS::kFailure;
    // G and B are divided by 360 in double and then narrowed to float, so offsetG = 90 becomes
    // 0.25.
    settings.offset[1] = static_cast<float>(settings.offset[1] / 360.0);
    settings.offset[2] = static_cast<float>(settings.offset[2] / 360.0);
    const int seed = block.inputValue(R::seed).asInt();
    // The seed is cast to unsigned just below, so a negative seed fails here.
    if (!checkNonNegative(node, R::seed, seed)) return MS::kFailure;
    settings.seed = static_cast<unsigned int>(seed);

    // randomData layout: 0–2 hold random R, G, B in [0, 1]; 3–5 the minimum speeds; 6–8 the
    // maximum speeds; 9–11 the times; 12–14 the amplitudes in [0, 1]. Speeds and times are only
    // checked for being finite.
    float* rd = settings.randomData;
    if (!readFloats(block, node, {&R::randomR, &R::randomG, &R::randomB}, rd, true, 0, 1) ||
        !readFloats(block, node, {&R::minRandSpeedR, &R::minRandSpeedG, &R::minRandSpeedB}, rd + 3) ||
        !readFloats(block, node, {&R::maxRandSpeedR, &R::maxRandSpeedG, &R::maxRandSpeedB}, rd + 6) ||
        !readFloats(block, node, {&R::randTimeR, &R::randTimeG, &R::randTimeB}, rd + 9) ||
        !readFloats(block, node, {&R::randomAmplitudeR, &R::randomAmplitudeG, &R::randomAmplitudeB}, rd + 12,
                    true, 0, 1))
        return MS::kFailure;
    // Randomness is on only if some random or amplitude channel is above 0. Non-zero speeds or
    // times alone leave it off and skip the range test below.
    settings.isRandom = std::any_of(rd, rd + 3, [](float v) { return v > 0; }) ||
                        std::any_of(rd + 12, rd + 15, [](float v) { return v > 0; });
    // The phase takes time times a speed between the two: both products must stay floats.
    const MObject* times[] = {&R::randTimeR, &R::randTimeG, &R::randTimeB};
    // A time of 1e30 with a maximum speed of 1e10 gives an infinite product, so that channel is
    // refused. The test also covers the time multiplied by the speed span, max minus min.
    for (int k = 0; k < 3 && settings.isRandom; ++k)
        if (!std::isfinite(rd[9 + k] * rd[3 + k]) || !std::isfinite(rd[9 + k] * rd[6 + k]) ||
            !std::isfinite(rd[9 + k] * (rd[6 + k] - rd[3 + k]))) {
            MGlobal::displayError(MPlug(node, *times[k]).name() +
                                  ": times the random speeds it goes beyond the float range");
            return MS::kFailure;
        }
    return MS::kSuccess;
}

// Requires position, triID, uv and normal with the listed types, each as long as position, whose
// length becomes n. rotationRGB is optional. When it is absent, or present with a length other
// than n, hasHistoryColors stays false and the read still succeeds.
MStatus readPointArrays(PointSetInput& input, unsigned int& n, bool& hasHistoryColors) {
    const struct {
        const char* name;
        MFnArrayAttrsData::Type kind;
        const char* missing;
    } required[] = {{"position", MFnArrayAttrsData::kVectorArray, ": Points position missing"},
                    {"triID", MFnArrayAttrsData::kIntArray, ": Points triID missing"},
                    {"uv", MFnArrayAttrsData::kVectorArray, ": Points UV missing"},
                    {"normal", MFnArrayAttrsData::kVectorArray, ": Points normal missing"}};
    for (const auto& array : required)
        if (!input.requireArray(array.name, array.kind, array.missing)) return MS::kFailure;
    MFnArrayAttrsData& set = input.set();
    n = set.getVectorData("position").length();
    if (!input.checkLength("triID", set.getIntData("triID").length(), n) ||
        !input.checkLength("uv", set.getVectorData("uv").length(), n) ||
        !input.checkLength("normal", set.getVectorData("normal").length(), n))
        return MS::kFailure;
    MFnArrayAttrsData::Type kind;
    if (!set.checkArrayExist("rotationRGB", kind)) return MS::kSuccess;
    // A type other than vector array reads as an empty array, so it falls into the size message
    // below unless n is 0.
    const MVectorArray rgb = kind == MFnArrayAttrsData::kVectorArray ? set.getVectorData("rotationRGB") : MVectorArray();
    if (rgb.length() != n) {
        // This only prints a message; the compute carries on without the history colours.
        MGlobal::displayError("zuPointsRotation: rotationRGB array size differs from point array size, omitting rgb rotation");
        return MS::kSuccess;
    }
    hasHistoryColors = true;
    return MS::kSuccess;
}

// Uploads the arrays readPointArrays checked; a value beyond the float range is refused.
MStatus uploadPointArrays(PointSetInput& input, unsigned int n, bool hasHistoryColors, RotationTables& tables) {
    MFnArrayAttrsData& set = input.set();
    const MVectorArray position = set.getVectorData("position"), normal = set.getVectorData("normal");
    const MVectorArray rgb = hasHistoryColors ? set.getVectorData("rotationRGB") : MVectorArray();
    // Gives the upload the address of the first vector's x, read as three doubles per point. With
    // n = 0 it passes null instead of indexing an empty array.
    const auto values = [n](const MVectorArray& array) { return n ? &array[0].x : nullptr; };
    // This is null whenever readPointArrays did not accept rotationRGB.
    const double* history = hasHistoryColors ? values(rgb) : nullptr;
    return showDeviceResult(tables.uploadPoints(input.plugName().asChar(), values(position), values(normal),
                                                history, n));
}

// The host tables the direction kernel reads, taken over from what compute read.
DirectionInputs directionInputs(bool hasColor, std::vector<float>& color, MeshLayers& mesh,
                                LayerSettings& layerSettings, short activeLayer, std::vector<float>& meshPoints,
                                unsigned int randomCount) {
    // Every vector is moved out of the caller's objects, so color, meshPoints and layerSettings'
    // weights and types are left moved-from. Anything the caller needs from them must be read
    // before this call.
    DirectionInputs inputs;
    inputs.hasColor = hasColor;
    inputs.color = std::move(color);
    inputs.layers = mesh.takeTables();
    inputs.activeLayer = activeLayer;
    inputs.weights = std::move(layerSettings.weights);
    inputs.types = std::move(layerSettings.types);
    inputs.meshPoints = std::move(meshPoints);
    inputs.randomCount = randomCount;
    return inputs;
}

// Fills the output's vector array `name` with result k of the first `count` points, in place; a
// value that is not finite is refused with checkFiniteVectors' message led by `lead`.
MStatus storeResult(RotationTables& tables, RotationTables::Result k, MFnArrayAttrsData& output, const char* name,
                    unsigned int count, const MString& lead) {
    // vectorArrayStorage provides storage for count vectors in the output's array. copyToVectors
    // fills it in place from device result k and flags any non-finite value, which
    // checkFilledVectors then reports under lead.
    double* storage = nullptr;
    MStatus status = vectorArrayStorage(output, name, count, storage);
    if (!status) return status;
    bool notFinite = false;
    if (!tables.copyToVectors(k, storage, count, notFinite)) return MS::kFailure;
    return checkFilledVectors(output, name, notFinite, lead);
}

}  // namespace

zuPointsRotation::~zuPointsRotation() = default;

void* zuPointsRotation::creator() { return new zuPointsRotation; }

MStatus zuPointsRotation::compute(const MPlug& plug, MDataBlock& block) {
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute(kNodeName, [&] { return computeRotations(plug, block); });
}

MStatus zuPointsRotation::computeRotations(const MPlug& plug, MDataBlock& block) {
    RotationSettings settings;
    // Settings are read first, so a bad setting fails before the point set is read.
    MStatus status = readSettings(block, thisMObject(), settings);
    if (!status) return status;
    PointSetInput input(thisMObject(), inPoints);
    status = input.read(block, ": please supply inPoints");
    if (!status) return status;
    unsigned int n = 0;
    bool hasHistoryColors = false;
    status = readPointArrays(input, n, hasHistoryColors);
    if (!status) return status;
    bool hasColor = false;
    std::vector<float> hostColor;
    if (!readPerPointColor(block, thisMObject(), inColor, n, hasColor, hostColor)) return MS::kFailure;

    // The mesh: its layers, and its triangles and points where the layers or the edge measures
    // need them.
    MeshLayers mesh;
    LayerSettings layerSettings;
    std::vector<float> meshPoints;
    DeviceMemoryTally memory;
    // A missing-mesh message is passed only with localAim; otherwise the slot is nullptr.
    const MeshLayerRules rules{inMesh, vertexColor, "influences", ": Points UV missing", true, MColor(0, 0, 0, 0),
                               kNodeName, 6, false, settings.localAim,
                               settings.localAim ? ": missing inMesh, can not compute localAimDirection" : nullptr};
    const auto readLayers = [&](unsigned int count) {
        return readLayerSettings(block, thisMObject(), vertexColor, vertexColorType, vertexColorWeight, nullptr, count,
                                 layerSettings);
    };
    // Per point: position, normal, rgb, aim, up and visible, with one array's transfer at a time;
    // the colour; the edge measures with the mesh points; the triangles, corners and (u, v) of the
    // points where the layers or the edge measures read them.
    const auto checkPointBytes = [&]() -> MStatus {
        // The mesh points are read here, and only with localAim, so that their size is part of the
        // estimate below.
        if (settings.localAim) {
            const MStatus read = readMeshPoints(mesh.mesh, meshPoints);
            if (!read) return read;
        }
        // For n = 1000 with a colour and localAim on a 500-vertex mesh: 61000 + 12000 + 24000 +
        // 6000 = 103000 bytes, plus the transfer bytes and the triangle tables.
        const unsigned long long pointBytes = 61ull * n + vectorTransferBytes(n) +
                                              (hasColor ? 12ull * n : 0) +
                                              (settings.localAim ? 24ull * n + 4ull * meshPoints.size() : 0) +
                                              mesh.triangles.bytes();
        return memory.fits(pointBytes, "Not enough memory on GPU") ? MS::kSuccess : MS::kFailure;
    };
    // readMeshLayers gets both callbacks: readLayers for each layer's type and weight, and
    // checkPointBytes for the memory estimate.
    status = readMeshLayers(block, thisMObject(), input, n, rules, readLayers, memory, mesh, checkPointBytes);
    if (!status) return status;
    // An activeLayer below -1, or at or past the layer count, becomes -1. With 3 layers, 5 gives
    // -1 and 2 stays 2.
    const short activeLayer = settings.activeLayer < -1 || settings.activeLayer >= mesh.layers.count
                                  ? -1
                                  : static_cast<short>(settings.activeLayer);
    const unsigned int randomCount = settings.isRandom ? kRandomTableSize : 0;
    // With randomness on, the table needs 4 × 10000 + 60 = 40060 bytes.
    if (settings.isRandom && !memory.fits(4ull * randomCount + 60, "Not enough memory on GPU for random data"))
        return MS::kFailure;

    RotationTables tables;
    status = uploadPointArrays(input, n, hasHistoryColors, tables);
    if (!status) return status;
    // This must be read before directionInputs below moves layerSettings.types away. The mask
    // applies only when the active layer's type is 1.
    const bool masked = activeLayer != -1 && layerSettings.types[activeLayer] == 1;
    if (!tables.computeFrames(settings, directionInputs(hasColor, hostColor, mesh, layerSettings, activeLayer,
                                                        meshPoints, randomCount)))
        return MS::kFailure;

    // With the mask, the results come to the host and are compacted to the points it keeps.
    const int resultCount = settings.localAim ? 5 : 3;
    std::vector<char> mask;
    // Results are indexed by RotationTables::Result: the first three always, and with localAim
    // also intersection and distanceToEdge, matching names below.
    std::vector<float> results[5];
    unsigned int kept = n;
    if (masked) {
        // All results are downloaded before any is compacted, and each keeps only the triples the
        // mask selects.
        for (int k = 0; k < resultCount; ++k) tables.download(static_cast<RotationTables::Result>(k), results[k]);
        tables.downloadVisible(mask);
        for (int k = 0; k < resultCount; ++k) keepMasked(results[k], 3, mask);
        // kept counts the mask entries equal to 1. A mask of {1, 0, 1} gives 2, the length every
        // written array then has.
        kept = static_cast<unsigned int>(std::count(mask.begin(), mask.end(), 1));
    }

    MFnArrayAttrsData output;
    MObject data;
    MStringArray localAimNames;
    localAimNames.append("intersection");
    localAimNames.append("distanceToEdge");
    // The two localAim names are passed only with localAim, and the mask only when masked.
    status = createPassThroughSet(input.set(),
                                  {{"rotationType", MFnArrayAttrsData::kIntArray},
                                   {"aimDirection", MFnArrayAttrsData::kVectorArray},
                                   {"aimWorldUp", MFnArrayAttrsData::kVectorArray},
                                   {"rotationRGB", MFnArrayAttrsData::kVectorArray}},
                                  output, data, settings.localAim ? localAimNames : MStringArray(),
                                  masked ? &mask : nullptr);
    if (!status) return status;
    // Every kept point gets rotationType 1.
    const std::vector<unsigned int> rotationType(kept, 1u);
    status = storeInts(output, "rotationType", rotationType.data(), kept);
    if (!status) return status;
    // Result k is written under names[k], so this order must follow RotationTables::Result.
    const char* names[5] = {"aimDirection", "aimWorldUp", "rotationRGB", "intersection", "distanceToEdge"};
    for (int k = 0; k < resultCount; ++k) {
        // Masked results come from the compacted host copies. Unmasked ones are copied from the
        // device straight into the output's storage.
        status = masked ? storeVectors(output, names[k], results[k].data(), kept, 3, plug.name())
                        : storeResult(tables, static_cast<RotationTables::Result>(k), output, names[k], kept,
                                      plug.name());
        if (!status) return status;
    }
    return setOutputPoints(block, outPoints, plug, data);
}

// The numeric children are created first, since target and vertexColor are built from them.
// activeLayer defaults to -1, which compute treats as no active layer.
MStatus zuPointsRotation::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints);
    if (!status) return status;
    if (!(status = createMeshInput(inMesh))) return status;
    using T = MFnNumericData;
    status = createNumericInputs({
        {&localAimDirection, "localAimDirection", "ldir", T::kBoolean, 0},
        {&targetX, "targetX", "tx", T::kFloat, 0},
        {&targetY, "targetY", "ty", T::kFloat, 0},
        {&targetZ, "targetZ", "tz", T::kFloat, 0},
        {&activeLayer, "activeLayer", "al", T::kInt, -1, true, false, -1, 0},
        {&offsetR, "offsetR", "or", T::kFloat, 0, true, true, -1, 1},
        {&offsetG, "offsetG", "og", T::kFloat, 0},
        {&offsetB, "offsetB", "ob", T::kFloat, 0},
        {&seed, "seed", "s", T::kInt, 0, true, false, 0, 0},
        {&randomR, "randomR", "rr", T::kFloat, 0, true, true, 0, 1},
        {&randomG, "randomG", "rg", T::kFloat, 0, true, true, 0, 1},
        {&randomB, "randomB", "rb", T::kFloat, 0, true, true, 0, 1},
        {&randomAmplitudeR, "randomAmplitudeR", "rar", T::kFloat, 0, true, true, 0, 1},
        {&randomAmplitudeG, "randomAmplitudeG", "rag", T::kFloat, 0, true, true, 0, 1},
        {&randomAmplitudeB, "randomAmplitudeB", "rab", T::kFloat, 0, true, true, 0, 1},
        {&minRandSpeedR, "minRandSpeedR", "mrsr", T::kFloat, 0},
        {&minRandSpeedG, "minRandSpeedG", "mrsg", T::kFloat, 0},
        {&minRandSpeedB, "minRandSpeedB", "mrsb", T::kFloat, 0},
        {&maxRandSpeedR, "maxRandSpeedR", "xrsr", T::kFloat, 0},
        {&maxRandSpeedG, "maxRandSpeedG", "xrsg", T::kFloat, 0},
        {&maxRandSpeedB, "maxRandSpeedB", "xrsb", T::kFloat, 0},
        {&randTimeR, "randTimeR", "rtr", T::kFloat, 0},
        {&randTimeG, "randTimeG", "rtg", T::kFloat, 0},
        {&randTimeB, "randTimeB", "rtb", T::kFloat, 0},
        {&addColorMode, "addColorMode", "acm", T::kBoolean, 0},
        {&inColorFactor, "inColorFactor", "icf", T::kFloat, 1.0, true, true, 0, 1},
        {&vertexColorType, "vertexColorType", "vct", T::kShort, 0, true, true, 0, 1},
        {&vertexColorWeight, "vertexColorWeight", "vcw", T::kFloat, 1.0, true, true, 0, 1},
    });
    if (!status) return status;
    MFnNumericAttribute numeric;
    // target groups targetX, targetY and targetZ as one keyable, storable numeric attribute.
    target = numeric.create("target", "t", targetX, targetY, targetZ, &status);
    STATUS_RETURN_ON_ERROR(status, "in target.\n");
    numeric.setKeyable(true);
    numeric.setStorable(true);
    if (!(status = createVectorArrayInput(inColor, "inColor", "ic"))) return status;
    status = createCompoundArray(vertexColor, "vertexColor", "vc", {&vertexColorType, &vertexColorWeight}, false);
    if (!status) return status;
    const std::initializer_list<const MObject*> inputs = {
        &inPoints, &inMesh, &localAimDirection, &target, &activeLayer, &offsetR, &offsetG, &offsetB, &seed,
        &randomR, &randomG, &randomB, &randomAmplitudeR, &randomAmplitudeG, &randomAmplitudeB,
        &minRandSpeedR, &minRandSpeedG, &minRandSpeedB, &maxRandSpeedR, &maxRandSpeedG, &maxRandSpeedB,
        &randTimeR, &randTimeG, &randTimeB, &addColorMode, &inColorFactor, &inColor, &vertexColor};
    // inPoints, inMesh and outPoints are added first, with an empty second list. The second call
    // adds the remaining plugs and passes the full inputs list, inPoints and inMesh included,
    // alongside outPoints.
    status = addAttributes({&inPoints, &inMesh, &outPoints}, {}, outPoints);
    if (!status) return status;
    return addAttributes(
        {&localAimDirection, &target, &activeLayer, &offsetR, &offsetG, &offsetB, &seed, &randomR, &randomG,
         &randomB, &randomAmplitudeR, &randomAmplitudeG, &randomAmplitudeB, &minRandSpeedR, &minRandSpeedG,
         &minRandSpeedB, &maxRandSpeedR, &maxRandSpeedG, &maxRandSpeedB, &randTimeR, &randTimeG, &randTimeB,
         &addColorMode, &inColorFactor, &inColor, &vertexColor},
        inputs, outPoints);
}
