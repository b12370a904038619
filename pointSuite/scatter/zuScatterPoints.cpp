/*
 * Computes outPoints from inMesh as a particle array of positions, triangle ids, barycentric uv,
 * point ids and, when asked, normals. scatter reads the switches and the box, checks them, then
 * copies and checks the mesh on the host. It builds the grid over the box and the mesh, uploads
 * the mesh to a ScatterPipeline with its areas and border edges, and runs the phases that remain.
 * The order matters: makeGrid reads the host points before prepareMesh moves them into the
 * pipeline, and the output arrays are created before fillOutputArrays fetches them by name.
 */
#include "pointSuite/scatter/zuScatterPoints.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "common/boxInput.h"
#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/nodeAttributes.h"
#include "common/stageTimer.h"
#include "common/statusCheck.h"
#include "pointSuite/scatter/scatterPipeline.h"
#include "pointSuite/scatter/scatterSetup.h"

// The id registered with this node type by the plugin's registration table.
const MTypeId zuScatterPoints::id(0xB2);

// Attribute handles shared by every instance of the node, filled once by initialize.
MObject zuScatterPoints::outPoints;
MObject zuScatterPoints::inMesh;
MObject zuScatterPoints::boundingBoxMinX, zuScatterPoints::boundingBoxMinY,
    zuScatterPoints::boundingBoxMinZ;
MObject zuScatterPoints::boundingBoxMaxX, zuScatterPoints::boundingBoxMaxY,
    zuScatterPoints::boundingBoxMaxZ;
MObject zuScatterPoints::boundingBoxSizeX, zuScatterPoints::boundingBoxSizeY,
    zuScatterPoints::boundingBoxSizeZ;
MObject zuScatterPoints::boundingBoxMin, zuScatterPoints::boundingBoxMax,
    zuScatterPoints::boundingBoxSize, zuScatterPoints::boundingBox;
MObject zuScatterPoints::radius;
MObject zuScatterPoints::seed;
MObject zuScatterPoints::computeNormal;
MObject zuScatterPoints::randomsMultipler;
MObject zuScatterPoints::trials;
MObject zuScatterPoints::mode;
MObject zuScatterPoints::addAll;
MObject zuScatterPoints::partial;
MObject zuScatterPoints::faces;
MObject zuScatterPoints::scatterOnVertices;
MObject zuScatterPoints::scatterOnBorderEdges;
MObject zuScatterPoints::scatterOnSurface;

namespace {

// Prefix of the errors this node shows about its mesh.
const char kNodeName[] = "zuScatterPoints";

// The inputs compute reads besides the mesh: what the phases sample with, the phases asked for
// and the box.
struct ScatterSettings : ScatterSampling {
    // Overwritten by readBoxAndSwitches; the defaults match the attributes' defaults, with only
    // the surface phase on.
    bool onVertices = false, onBorderEdges = false, onSurface = true;
    BoxCorners box;
};

// The node's boundingBox compound and its parts.
BoundingBoxPlugs boxPlugs() { return boundingBoxPlugsOf<zuScatterPoints>(); }

// Read before any check, because whether any phase is on decides whether the box is checked at
// all.
void readBoxAndSwitches(MDataBlock& block, ScatterSettings& settings) {
    // The box's maximum y and its size are not read: the grid's extent along y runs from its
    // minimum y over the mesh's own points.
    settings.box = readBoxCorners(block, boxPlugs());
    settings.computeNormal = readInput(block, zuScatterPoints::computeNormal).asBool();
    settings.onVertices = readInput(block, zuScatterPoints::scatterOnVertices).asBool();
    settings.onBorderEdges = readInput(block, zuScatterPoints::scatterOnBorderEdges).asBool();
    settings.onSurface = readInput(block, zuScatterPoints::scatterOnSurface).asBool();
}

// Read only once a scatter will run. Trials are clamped because a connection can pass values
// outside the attribute's 1..20 limits: a connected 0 becomes 1, a connected 50 becomes 30. The
// multiplier is passed on as read.
void readSampling(MDataBlock& block, ScatterSettings& settings) {
    settings.seed = readInput(block, zuScatterPoints::seed).asInt();
    settings.multiplier = readInput(block, zuScatterPoints::randomsMultipler).asInt();
    settings.trials = clampTrials(readInput(block, zuScatterPoints::trials).asInt());
}

// The radius and the box as they reached compute: setAttr keeps them within the attributes'
// limits, a connection does not.
bool checkConnectedValues(const MObject& node, const ScatterSettings& settings) {
    // The radius must be finite and above 0 before the grid is sized from it; the box corners must
    // all be finite.
    if (!checkFinitePositive(node, zuScatterPoints::radius, settings.radius)) return false;
    return checkBoxFinite(node, boxPlugs(), settings.box);
}

// The grid over the box and the mesh: the box is only the grid's frame, the candidates come
// from the whole mesh, so the frame is the union of the box's two corners (in whichever order
// they were given) and the bounds of the mesh's points. A grid with more cells than ids is
// refused, naming the radius and the frame.
bool makeGrid(const MObject& node, const ScatterSettings& settings,
              const std::vector<float>& points, ScatterPipeline& device) {
    // Empty until the first include, so the frame is exactly the box corners plus the points.
    GridFrame frame;
    frame.include(settings.box.minX, settings.box.minY, settings.box.minZ);
    // The box's maximum y is unread.
    frame.include(settings.box.maxX, settings.box.minY, settings.box.maxZ);
    // points holds 3 values per vertex, so every vertex is included; the i + 2 test keeps a short
    // tail from being read.
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        frame.includePoint(points[i], points[i + 1], points[i + 2]);
    double cells = 0.0;
    // On success the grid stays inside the pipeline for the phases; cells receives the count even
    // when the grid is refused, for the message.
    if (device.makeGrid(settings.radius, frame, &cells)) return true;
    // snprintf cuts the text to the buffer rather than overrunning it.
    char text[320];
    std::snprintf(text, sizeof text,
                  ": a radius of %g over the box from (%g, %g, %g) to (%g, %g, %g) (with the "
                  "mesh) needs %.4g grid cells, more than the %.4g the grid can tell apart",
                  settings.radius, frame.min[0], frame.min[1], frame.min[2], frame.max[0],
                  frame.max[1], frame.max[2], cells, kMaximumGridCells);
    MGlobal::displayError(MFnDependencyNode(node).name() + text);
    return false;
}

// Creates the output arrays, empty, in their order.
MStatus createOutputArrays(MFnArrayAttrsData& set, bool withNormals) {
    // Each array is checked before the next is made. fillOutputArrays later fetches them by these
    // exact names, so a renamed array must be renamed there too.
    MStatus status;
    set.vectorArray("position", &status);
    STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.vectorArray(position).\n");
    set.intArray("triID", &status);
    STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.intArray(triID).\n");
    set.vectorArray("uv", &status);
    STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.vectorArray(uv).\n");
    set.intArray("pointID", &status);
    STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.intArray(pointID).\n");
    if (withNormals) {
        set.vectorArray("normal", &status);
        STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.vectorArray(normal)\n");
    }
    return MS::kSuccess;
}

// The mesh's points (x, y, z per vertex) and triangle vertex list on the host, checked. Shows
// why a mesh is refused.
MStatus readMesh(const MFnMesh& meshFn, std::vector<float>& hostPoints,
                 std::vector<unsigned int>& hostTriangles) {
    MFloatPointArray points;
    // Points in object space, so the samples come out in the mesh's own space.
    MStatus status = meshFn.getPoints(points, MSpace::kObject);
    STATUS_RETURN_ON_ERROR(status, "meshFn.getPoints");
    const unsigned int vertexCount = points.length();
    // 3ull keeps the size computation in 64 bits for very large vertex counts.
    hostPoints.resize(3ull * vertexCount);
    for (unsigned int i = 0; i < vertexCount; ++i) {
        hostPoints[3ull * i] = points[i].x;
        hostPoints[3ull * i + 1] = points[i].y;
        hostPoints[3ull * i + 2] = points[i].z;
    }
    MIntArray triangleCounts, triangleVertices;
    // getTriangles returns the triangles of every face as one flat list, three vertex indices per
    // triangle.
    STATUS_CHECK(meshFn.getTriangles(triangleCounts, triangleVertices));
    const unsigned int triangleCount = triangleVertices.length() / 3;
    std::vector<int> vertexList(triangleVertices.length());
    // Only a non-empty vector is written through data().
    if (!vertexList.empty()) triangleVertices.get(vertexList.data());
    // Trims any entries past the last whole triple.
    vertexList.resize(3ull * triangleCount);

    // Nothing that the kernels could not sample reaches them.
    const std::string problem =
        findMeshProblem(hostPoints.data(), vertexCount, vertexList.data(), 3 * triangleCount);
    if (!problem.empty()) {
        MGlobal::displayError(MString(kNodeName) + ": inMesh: " + problem.c_str());
        return MS::kFailure;
    }
    hostTriangles.assign(vertexList.begin(), vertexList.end());
    return MS::kSuccess;
}

// Uploads the mesh and prepares its distributions. `tiny` tells that its area is below 0.0001,
// so that there is nothing to scatter on; a border-edge phase asked for is dropped
// (onBorderEdges cleared) when the mesh has no border edge or their length is below 0.0001.
MStatus prepareMesh(MDataBlock& block, std::vector<float>& points,
                    std::vector<unsigned int>& triangles, bool& onBorderEdges,
                    ScatterPipeline& device, bool& tiny) {
    // points and triangles are moved into the pipeline and left empty for the caller, which is why
    // makeGrid must run before this.
    MStatus status = showDeviceResult(device.uploadMesh(std::move(points), std::move(triangles)));
    if (!status) return status;
    readInput(block, zuScatterPoints::partial).asBool();
    float totalArea = 0.0f;
    status = showDeviceResult(device.computeAreas(totalArea));
    if (!status) return status;
    // An area sum that overflowed to infinity cannot weight the surface picks, so the mesh is
    // refused.
    if (!std::isfinite(totalArea)) {
        MGlobal::displayError(MString(kNodeName) + ": inMesh is too large to scatter on");
        return MS::kFailure;
    }
    // For example, a total area of 0.00005 is tiny; the border edges are then never searched.
    tiny = totalArea < 0.0001f;
    if (tiny || !onBorderEdges) return MS::kSuccess;
    unsigned int edgeCount = 0;
    float edgeLength = 0.0f;
    status = showDeviceResult(device.findBorderEdges(edgeCount, edgeLength));
    if (!status) return status;
    // The negated test also drops the phase when the length is NaN, since NaN >= 0.0001 is false.
    if (edgeCount == 0 || !(edgeLength >= 0.0001f)) onBorderEdges = false;
    return MS::kSuccess;
}

// The phases to run, in their fixed order.
MStatus planPhases(const ScatterSettings& settings, bool onBorderEdges,
                   std::vector<ScatterPhase>& phases) {
    // Counts the switches, with onBorderEdges as prepareMesh left it.
    const int asked = int(settings.onVertices) + int(onBorderEdges) + int(settings.onSurface);
    // Pushed in ScatterPhase order (vertices, border edges, surface), each at most once, as
    // runPhases expects.
    if (settings.onVertices) phases.push_back(ScatterPhase::kVertices);
    if (onBorderEdges) phases.push_back(ScatterPhase::kBorderEdges);
    if (settings.onSurface) phases.push_back(ScatterPhase::kSurface);
    if (static_cast<int>(phases.size()) != asked) {
        MGlobal::displayError("drawModeArray length does not match draw count");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// Writes the samples (and their normals, when given) to the output arrays in sample order,
// releasing each host array once it is written.
void fillOutputArrays(ScatterSamples& samples, bool withNormals, MFnArrayAttrsData& set) {
    // Every sample has exactly one triangle, so this is the sample count.
    const unsigned int count = static_cast<unsigned int>(samples.triangles.size());
    // width 2 is the uv case: z is set to 0, so (0.25, 0.5) becomes MVector(0.25, 0.5, 0).
    auto fillVectors = [count](MVectorArray array, std::vector<float>& values, int width) {
        array.setLength(count);  // the array shares its storage with the set
        for (unsigned int i = 0; i < count; ++i) {
            const float* p = values.data() + static_cast<size_t>(width) * i;
            array[i] = MVector(p[0], p[1], width == 3 ? p[2] : 0.0f);
        }
        // Swapping with an empty vector frees the memory now, not only the size, before the next
        // array is filled.
        std::vector<float>().swap(values);
    };
    fillVectors(set.vectorArray("position"), samples.positions, 3);
    fillVectors(set.vectorArray("uv"), samples.uv, 2);
    if (withNormals) fillVectors(set.vectorArray("normal"), samples.normals, 3);
    MIntArray triID = set.intArray("triID");
    MIntArray pointID = set.intArray("pointID");
    triID.setLength(count);
    pointID.setLength(count);
    for (unsigned int i = 0; i < count; ++i) {
        triID[i] = static_cast<int>(samples.triangles[i]);
        // pointID is each sample's index in output order, 0..count-1.
        pointID[i] = static_cast<int>(i);
    }
    std::vector<unsigned int>().swap(samples.triangles);
}

// Given to runPhases as onCandidatesCapped, which calls it before making the candidates of a phase
// whose count was cut to kMaximumCandidates.
void warnCandidatesCapped() {
    MGlobal::displayWarning("Reached maximum randoms number, undersampling can occur");
}

// Only a successful set marks the plug clean; on failure the status is printed to standard error
// and returned with the plug left dirty.
MStatus setOutput(MDataBlock& block, MDataHandle& output, const MObject& data, const MPlug& plug) {
    MStatus status = output.set(data);
    if (!status) {
        std::cerr << "ERROR\n" << std::endl << status.errorString() << std::endl;
        return status;
    }
    block.setClean(plug);
    return MS::kSuccess;
}

// A new data object with no arrays at all, unlike outputData, which already holds the created
// arrays.
MStatus setEmptyOutput(MDataBlock& block, MDataHandle& output, const MPlug& plug) {
    MFnArrayAttrsData empty;
    MStatus status;
    MObject data = empty.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    return setOutput(block, output, data, plug);
}

}  // namespace

// phaseMap gives each of the 27 positions of a 3 x 3 x 3 block of cells its processing phase; the
// values 0..26 each appear exactly once, so no two positions share a phase.
zuScatterPoints::zuScatterPoints()
    : phaseMap{0, 15, 24, 11, 25, 9, 23, 19, 22, 5, 16, 3, 26, 18,
               21, 1, 10, 20, 13, 7, 17, 14, 8, 6, 2, 4, 12} {}

zuScatterPoints::~zuScatterPoints() = default;

void* zuScatterPoints::creator() { return new zuScatterPoints; }

// Only outPoints is computed here; for any other plug kUnknownParameter leaves it to Maya. The
// scatter runs through guardedCompute under the node's name.
MStatus zuScatterPoints::compute(const MPlug& plug, MDataBlock& block) {
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute(kNodeName, [&] { return scatter(plug, block); });
}

MStatus zuScatterPoints::scatter(const MPlug& plug, MDataBlock& block) {
    // Declared first so that it outlives every step below; its device buffers are released on
    // every return.
    ScatterPipeline device;  // the device work of this compute, whose launches it waits for
    MStatus status;
    MDataHandle meshHandle = block.inputValue(inMesh, &status);
    STATUS_RETURN_ON_ERROR(status, "getting inMesh");
    ScatterSettings settings;
    settings.radius = readInput(block, radius).asFloat();
    readInput(block, addAll).asBool();
    readInput(block, mode).asShort();

    // Without a mesh the function set cannot attach, and the user is asked for inMesh.
    MFnMesh meshFn(meshHandle.asMesh(), &status);
    if (!status) {
        MGlobal::displayError(MPlug(thisMObject(), inMesh).name() + ": please supply inMesh");
        return status;
    }
    readBoxAndSwitches(block, settings);

    MDataHandle output = block.outputValue(outPoints, &status);
    STATUS_RETURN_ON_ERROR(status, "in hOutArray = block.outputArrayValue.\n");
    MFnArrayAttrsData outputSet;
    MObject outputData = outputSet.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");

    // The raw switches are used here: with every phase off, the output is the empty set and the
    // box is not checked.
    if (!settings.onVertices && !settings.onBorderEdges && !settings.onSurface)
        return setOutput(block, output, outputData, plug);
    // The box must pass checkBoxSet before its values are used.
    if (!checkBoxSet(thisMObject(), boxPlugs(), settings.box)) return MS::kFailure;
    if (!checkConnectedValues(thisMObject(), settings)) return MS::kFailure;
    readSampling(block, settings);

    // Created before the mesh is read; a failure further on returns without setting the output.
    status = createOutputArrays(outputSet, settings.computeNormal);
    if (!status) return status;

    // runPhases ends this stage as the first phase begins.
    StageTimer stage("mesh preparation");  // stages are timed only for benchmarks
    std::vector<float> points;
    std::vector<unsigned int> triangles;
    status = readMesh(meshFn, points, triangles);
    if (!status) return status;
    // The grid needs the host points, which prepareMesh moves away next.
    if (!makeGrid(thisMObject(), settings, points, device)) return MS::kFailure;
    bool tiny = false, onBorderEdges = settings.onBorderEdges;
    status = prepareMesh(block, points, triangles, onBorderEdges, device, tiny);
    if (!status) return status;
    // The created outputData is discarded in this case.
    if (tiny) {
        block.setClean(plug);  // nothing to scatter on: the output stays as it was
        return MS::kSuccess;
    }
    std::vector<ScatterPhase> phases;
    status = planPhases(settings, onBorderEdges, phases);
    if (!status) return status;
    // Happens when only the border-edge phase was asked for and prepareMesh dropped it, for
    // example on a closed mesh.
    if (phases.empty()) return setEmptyOutput(block, output, plug);

    ScatterSamples samples;
    // runPhases brings back the last phase's samples, each phase keeping those of the phases
    // before it.
    status = showDeviceResult(
        device.runPhases(phases, settings, phaseMap, stage, warnCandidatesCapped, samples));
    if (!status) return status;
    stage.next("output arrays");
    // Fills the arrays already inside outputData, which is why that object is what gets set.
    fillOutputArrays(samples, settings.computeNormal, outputSet);
    return setOutput(block, output, outputData, plug);
}

namespace {

// Every input is keyable, storable, readable and writable; only the bounding box's children are
// hidden.
void setInputFlags(MFnAttribute& attribute, bool hidden) {
    attribute.setKeyable(true);
    attribute.setStorable(true);
    attribute.setReadable(true);
    attribute.setWritable(true);
    if (hidden) attribute.setHidden(true);
}

}  // namespace

MStatus zuScatterPoints::initialize() {
    MFnTypedAttribute typed;
    MFnNumericAttribute numeric;
    MStatus status;

    // outPoints is made first; it is the one plug compute answers.
    status = createPointSetOutput(outPoints);
    if (!status) return status;

    inMesh = typed.create("inMesh", "im", MFnData::kMesh, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in inMesh.\n");
    setInputFlags(typed, false);

    // The box children get the hidden flag through the callback.
    status = createBoundingBoxInput(boxPlugs(),
                                    [](MFnAttribute& child) { setInputFlags(child, true); });
    if (!status) return status;

    struct Numeric {
        MObject* attribute;
        const char* longName;
        const char* shortName;
        MFnNumericData::Type type;
        double defaultValue;
        bool hasMin, hasMax;
        double min, max;
    };
    // Defaults are given as double for every type. Limits are set only where flagged: radius at
    // least 0.001, seed and randomsMultipler from 0 and 1 up with no maximum, trials 1..20, mode
    // 0..1.
    const Numeric settings[] = {
        {&radius, "radius", "r", MFnNumericData::kFloat, 1.0, true, false, 0.001, 0},
        {&seed, "seed", "s", MFnNumericData::kInt, 1234, true, false, 0, 0},
        {&computeNormal, "computeNormal", "cn", MFnNumericData::kBoolean, 1, false, false, 0, 0},
        {&randomsMultipler, "randomsMultipler", "rm", MFnNumericData::kInt, 50, true, false, 1, 0},
        {&trials, "trials", "t", MFnNumericData::kInt, 5, true, true, 1, 20},
        {&mode, "mode", "mod", MFnNumericData::kShort, 0, true, true, 0, 1},
        {&addAll, "addAll", "aa", MFnNumericData::kBoolean, 0, false, false, 0, 0},
        {&partial, "partial", "p", MFnNumericData::kBoolean, 0, false, false, 0, 0},
    };
    for (const Numeric& setting : settings) {
        *setting.attribute = numeric.create(setting.longName, setting.shortName, setting.type,
                                            setting.defaultValue, &status);
        STATUS_RETURN_ON_ERROR(status, std::string("in ") + setting.longName + ".\n");
        // The limits bind setAttr only; connected values are checked and clamped in compute.
        if (setting.hasMin) numeric.setMin(setting.min);
        if (setting.hasMax) numeric.setMax(setting.max);
        setInputFlags(numeric, false);
    }

    // The one string input; unlike the others it is not keyable.
    faces = typed.create("faces", "f", MFnData::kString, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in faces.\n");
    typed.setStorable(true);
    typed.setReadable(true);
    typed.setWritable(true);
    typed.setKeyable(false);

    // Only scatterOnSurface defaults to on, matching ScatterSettings.
    const Numeric switches[] = {
        {&scatterOnVertices, "scatterOnVertices", "sov", MFnNumericData::kBoolean, 0, false,
         false, 0, 0},
        {&scatterOnBorderEdges, "scatterOnBorderEdges", "sobe", MFnNumericData::kBoolean, 0,
         false, false, 0, 0},
        {&scatterOnSurface, "scatterOnSurface", "sos", MFnNumericData::kBoolean, 1, false, false,
         0, 0},
    };
    for (const Numeric& setting : switches) {
        *setting.attribute = numeric.create(setting.longName, setting.shortName, setting.type,
                                            setting.defaultValue, &status);
        STATUS_RETURN_ON_ERROR(status, std::string("in ") + setting.longName + ".\n");
        setInputFlags(numeric, false);
    }

    // Every attribute must be added before attributeAffects can name it; boundingBox is added as a
    // compound together with its children.
    for (const MObject* attribute :
         {&outPoints, &inMesh, &boundingBox, &radius, &seed, &computeNormal, &randomsMultipler,
          &trials, &mode, &addAll, &partial, &faces, &scatterOnVertices, &scatterOnBorderEdges,
          &scatterOnSurface}) {
        status = addAttribute(*attribute);
        STATUS_RETURN_ON_ERROR(status, "in addAttribute.\n");
    }
    // Every input dirties outPoints, including those compute reads only to discard.
    for (const MObject* attribute :
         {&inMesh, &boundingBox, &radius, &seed, &computeNormal, &addAll, &partial, &faces,
          &scatterOnVertices, &scatterOnBorderEdges, &scatterOnSurface, &randomsMultipler,
          &trials, &mode}) {
        status = attributeAffects(*attribute, outPoints);
        STATUS_RETURN_ON_ERROR(status, "in attributeAffects.\n");
    }
    return MS::kSuccess;
}
