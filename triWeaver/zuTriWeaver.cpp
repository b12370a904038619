/*
 * Computes the zuTriWeaver node around a device weave. The weave reads and checks the point set,
 * normals, box and settings, lays a grid over the box and points, and hands float copies of the
 * points to weaveTriangles with the node's own device offset table. The woven triangles go into a
 * MeshTopology, which repairs non-manifold edges when asked and then orients the triangles. The
 * points the remaining triangles use are renumbered in their original order, and that one
 * numbering drives both the mesh's vertices and the reduced point set. Each input check shows its
 * message and returns before either output is written.
 */
#include "triWeaver/zuTriWeaver.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "common/boxInput.h"
#include "common/deviceMemory.h"
#include "common/gridOrigin.h"
#include "common/inputChecks.h"
#include "common/nodeAttributes.h"
#include "common/stageTimer.h"
#include "common/statusCheck.h"
#include "triWeaver/meshTopology.h"
#include "triWeaver/neighbourOffsets.h"
#include "triWeaver/usedPointsCopy.h"
#include "triWeaver/weaverDevice.h"

const MTypeId zuTriWeaver::id(0xAC8);

MObject zuTriWeaver::boundingBoxMinX, zuTriWeaver::boundingBoxMinY, zuTriWeaver::boundingBoxMinZ;
MObject zuTriWeaver::boundingBoxMaxX, zuTriWeaver::boundingBoxMaxY, zuTriWeaver::boundingBoxMaxZ;
MObject zuTriWeaver::boundingBoxSizeX, zuTriWeaver::boundingBoxSizeY, zuTriWeaver::boundingBoxSizeZ;
MObject zuTriWeaver::boundingBoxMin, zuTriWeaver::boundingBoxMax, zuTriWeaver::boundingBoxSize,
    zuTriWeaver::boundingBox;
MObject zuTriWeaver::considerNormal;
MObject zuTriWeaver::dotProdLimit;
MObject zuTriWeaver::radius;
MObject zuTriWeaver::inPoints;
MObject zuTriWeaver::makeManifold;
MObject zuTriWeaver::outMesh;
MObject zuTriWeaver::outPoints;

namespace {

// The most points one compute weaves: their candidate triples are numbered in 32 bits.
constexpr unsigned long long kMaxPoints = UINT_MAX / kTriplesPerPoint;

// The inputs as one compute reads them; dotProdLimit stays 0 unless considerNormal is on, because
// it is read only then.
struct WeaverSettings {
    bool considerNormal = true;
    bool makeManifold = false;
    float dotProdLimit = 0.0f;
    float radius = 1.0f;
    BoxCorners box;
};

// The node's boundingBox compound and its parts.
BoundingBoxPlugs boxPlugs() { return boundingBoxPlugsOf<zuTriWeaver>(); }

// Every message starts with the full plug name, so the user sees which node and attribute it
// concerns.
MString plugName(const MObject& node, const MObject& attribute) {
    return MPlug(node, attribute).name();
}

// The point set's vector array `name`: false after showing why it cannot be used.
bool readVectors(const MObject& node, MFnArrayAttrsData& set, const char* name, const char* missing,
                 MVectorArray& values) {
    MFnArrayAttrsData::Type type;
    if (!set.checkArrayExist(name, type)) {
        MGlobal::displayError(plugName(node, zuTriWeaver::inPoints) + missing);
        return false;
    }
    // An array of another type under the expected name is refused rather than converted.
    if (type != MFnArrayAttrsData::kVectorArray) {
        MGlobal::displayError(plugName(node, zuTriWeaver::inPoints) + ": wrong '" + name +
                              "' attribute type");
        return false;
    }
    values = set.getVectorData(name);
    return true;
}

// The vectors as floats, x, y, z per point: false after showing the first that is not finite
// in single precision.
bool toFiniteFloats(const MObject& node, const MVectorArray& vectors, const char* name,
                    std::vector<float>& values) {
    // 3ull keeps the size in 64 bits for any array length.
    values.resize(3ull * vectors.length());
    for (unsigned int i = 0; i < vectors.length(); ++i) {
        const MVector& v = vectors[i];
        float* out = values.data() + 3ull * i;
        out[0] = static_cast<float>(v.x), out[1] = static_cast<float>(v.y),
        out[2] = static_cast<float>(v.z);
        // The test runs on the converted floats, so a double that is finite but too large for
        // single precision is caught: 1e39 becomes infinity here and is refused.
        if (std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2])) continue;
        char text[160];
        // The message prints the doubles as read, before conversion, so the user sees the value
        // they supplied.
        std::snprintf(text, sizeof text, ": '%s' of point %u is not finite: (%g, %g, %g)", name, i,
                      v.x, v.y, v.z);
        MGlobal::displayError(plugName(node, zuTriWeaver::inPoints) + text);
        return false;
    }
    return true;
}

// The values that arrive through connections unchecked by the attributes' limits.
bool checkConnectedValues(const MObject& node, const WeaverSettings& settings) {
    if (!checkFinitePositive(node, zuTriWeaver::radius, settings.radius)) return false;
    // The limit is checked only with considerNormal, matching when weave reads it.
    if (settings.considerNormal &&
        !checkFinite(node, zuTriWeaver::dotProdLimit, settings.dotProdLimit))
        return false;
    return checkBoxFinite(node, boxPlugs(), settings.box);
}

// The grid over the box and the points: cells with a diagonal of `radius`, from the lower of the
// box's minimum and the points' to the higher of the box's maximum (x and z) and the points',
// measured from an origin near the points. False after showing why a grid with more cells than
// 32-bit ids is refused.
bool makeGrid(const MObject& node, const WeaverSettings& settings, const std::vector<float>& points,
              WeaverGrid& grid) {
    // Each axis is ordered, so a box entered with its min above its max still spans both corners:
    // along x and z, low takes the smaller and high the larger of the two values.
    double low[3] = {settings.box.minX, settings.box.minY, settings.box.minZ};
    double high[3] = {std::max(settings.box.minX, settings.box.maxX), settings.box.minY,
                      std::max(settings.box.minZ, settings.box.maxZ)};
    low[0] = std::min(low[0], double(settings.box.maxX));
    low[2] = std::min(low[2], double(settings.box.maxZ));
    // lowestPoint is kept apart from low, so the origin can sit near the points while the frame
    // still reaches down to the box.
    double lowestPoint[3] = {INFINITY, INFINITY, INFINITY};
    // The bound i + 2 < size visits whole triples only.
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            lowestPoint[k] = std::min(lowestPoint[k], double(points[i + k]));
            high[k] = std::max(high[k], double(points[i + k]));
        }
    // With radius 1, cellSize is about 0.577, and a cell's diagonal, sqrt(3) times that, comes
    // back to 1.
    grid.cellSize = static_cast<float>(settings.radius / std::sqrt(3.0));
    GridOrigin origin[3];
    double dims[3];
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], lowestPoint[k]);
        origin[k] = gridOriginNear(low[k], lowestPoint[k], grid.cellSize);
        // The last cell index along an axis is the origin cell plus the cells from the origin to
        // high, so the dimension is one more than that.
        dims[k] = origin[k].cell + cellsFromOrigin(high[k], origin[k], grid.cellSize) + 1;
    }
    // The product is taken in double, so it cannot wrap: 2000 cells per axis gives 8e9, above
    // UINT_MAX (about 4.29e9), and is refused.
    const double cells = dims[0] * dims[1] * dims[2];
    // The negated comparisons also refuse a cellSize that rounded to 0 in float, and a NaN count.
    if (!(grid.cellSize > 0) || !(cells <= double(UINT_MAX))) {
        char text[320];
        std::snprintf(text, sizeof text,
                      ": a radius of %g over the box and points from (%g, %g, %g) to (%g, %g, %g) "
                      "needs %.4g grid cells, more than the %u the grid can number",
                      settings.radius, low[0], low[1], low[2], high[0], high[1], high[2], cells,
                      UINT_MAX);
        MGlobal::displayError(plugName(node, zuTriWeaver::radius) + text);
        return false;
    }
    grid.originX = origin[0].position;
    grid.originY = origin[1].position;
    grid.originZ = origin[2].position;
    grid.originCellX = static_cast<unsigned int>(origin[0].cell);
    grid.originCellY = static_cast<unsigned int>(origin[1].cell);
    grid.originCellZ = static_cast<unsigned int>(origin[2].cell);
    grid.dimX = static_cast<unsigned int>(dims[0]);
    grid.dimY = static_cast<unsigned int>(dims[1]);
    grid.dimZ = static_cast<unsigned int>(dims[2]);
    // These steps are the ones weaverCellId and weaverCellOf use: x varies fastest, then z, then
    // y.
    grid.stepZ = grid.dimX;
    grid.stepY = grid.dimX * grid.dimZ;
    return true;
}

// What the inputs give the device: positions (and normals) as floats, checked.
struct HostPoints {
    // The positions are kept as doubles for the mesh vertices, while the float copies go to the
    // device.
    MVectorArray positions;
    std::vector<float> positionFloats, normalFloats;
    unsigned int count = 0;
};

// Reads and checks the point set; false after showing why it is refused.
MStatus readPoints(const MObject& node, MFnArrayAttrsData& set, bool considerNormal,
                   HostPoints& points) {
    // Normals are read, matched in length and checked before the positions, so a missing normal
    // array is reported first.
    if (!readVectors(node, set, "position", ": Points position missing", points.positions))
        return MS::kFailure;
    if (considerNormal) {
        MVectorArray normals;
        if (!readVectors(
                node, set, "normal",
                ": Points normal missing. Turn on 'Compute Normal' option in zuScatterPoints node",
                normals))
            return MS::kFailure;
        if (normals.length() != points.positions.length()) {
            MGlobal::displayError(plugName(node, zuTriWeaver::inPoints) +
                                  ": length of position and normal vector does not match");
            return MS::kFailure;
        }
        if (!toFiniteFloats(node, normals, "normal", points.normalFloats)) return MS::kFailure;
    }
    if (!toFiniteFloats(node, points.positions, "position", points.positionFloats))
        return MS::kFailure;
    // kMaxPoints keeps count times kTriplesPerPoint within 32 bits: UINT_MAX / 210 is 20452225
    // points.
    if (points.positions.length() > kMaxPoints) {
        char text[160];
        std::snprintf(text, sizeof text, ": %u points are more than the %llu one compute can weave",
                      points.positions.length(), kMaxPoints);
        MGlobal::displayError(plugName(node, zuTriWeaver::inPoints) + text);
        return MS::kFailure;
    }
    points.count = points.positions.length();
    return MS::kSuccess;
}

// mask[k] = 1 for the points a remaining triangle uses, and their new numbers (an exclusive
// running sum of the mask); answers how many are used.
unsigned int numberUsedPoints(const std::vector<const Triangle*>& triangles, unsigned int count,
                              std::vector<int>& mask, std::vector<int>& newIndex) {
    // assign clears any earlier marks; a point shared by several triangles is marked once.
    mask.assign(count, 0);
    for (const Triangle* t : triangles)
        for (int c : t->corners) mask[c] = 1;
    // For mask 1, 0, 1, 1, newIndex becomes 0, 1, 1, 2 and the answer is 3; the unmarked point's
    // entry is never read.
    return numberMarkedPoints(mask, newIndex);
}

// The mesh of the remaining triangles over the used points, into new mesh data.
MStatus buildMesh(const MObject& node, const MVectorArray& positions,
                  const std::vector<const Triangle*>& triangles, const std::vector<int>& mask,
                  const std::vector<int>& newIndex, unsigned int used, MObject& meshData) {
    // Used points are copied in ascending original index, which is exactly the slot newIndex gives
    // each one.
    MPointArray points;
    points.setLength(used);
    unsigned int next = 0;
    for (unsigned int k = 0; k < mask.size(); ++k)
        if (mask[k]) points[next++] = MPoint(positions[k]);
    // Every face has three vertices; connects lists each triangle's corners renumbered through
    // newIndex, so the corners refer to the compacted vertex list.
    MIntArray counts(static_cast<unsigned int>(triangles.size()), 3), connects;
    connects.setLength(3 * static_cast<unsigned int>(triangles.size()));
    unsigned int corner = 0;
    for (const Triangle* t : triangles)
        for (int c : t->corners) connects[corner++] = newIndex[c];
    MStatus status;
    MFnMeshData data;
    meshData = data.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in MFnMeshData::create.\n");
    MFnMesh mesh;
    mesh.create(static_cast<int>(used), static_cast<int>(triangles.size()), points, counts,
                connects, meshData, &status);
    // A failed mesh creation is reported against outMesh with the API's own reason.
    if (!status) {
        STATUS_CHECK(status);
        MGlobal::displayError(plugName(node, zuTriWeaver::outMesh) +
                              ": the mesh cannot be made: " + status.errorString());
    }
    return status;
}

MStatus setOutput(MDataBlock& block, const MObject& attribute, const MObject& data) {
    MStatus status;
    MDataHandle output = block.outputValue(attribute, &status);
    STATUS_RETURN_ON_ERROR(status, "in block.outputValue.\n");
    status = output.set(data);
    STATUS_RETURN_ON_ERROR(status, "in outputValue.set.\n");
    // setClean marks the output as computed, so Maya does not compute it again until an input it
    // depends on changes.
    output.setClean();
    return MS::kSuccess;
}

}  // namespace

// Each node makes its device offset table once, here, and every weave reads it; a failed device
// allocation throws out of this constructor, and creator catches it.
zuTriWeaver::zuTriWeaver() : offsets(std::make_unique<DeviceNeighbourOffsets>()) {}

zuTriWeaver::~zuTriWeaver() = default;

void* zuTriWeaver::creator() {
    try {
        // The table's three short columns must fit in free device memory before it is made;
        // otherwise the node is not created and the reason is shown.
        if (!showDeviceResult(weaverMemoryFits(3ull * kNeighbourOffsetCount * sizeof(short))))
            return nullptr;
        return new zuTriWeaver;
    } catch (const std::exception& error) {
        MGlobal::displayError(MString("zuTriWeaver: ") + error.what());
        return nullptr;
    }
}

MStatus zuTriWeaver::compute(const MPlug& plug, MDataBlock& block) {
    // Only the two outputs are computed here; any other plug returns kUnknownParameter, so Maya
    // handles it.
    if (plug != outMesh && plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute("zuTriWeaver", [&] { return weave(block); });
}

MStatus zuTriWeaver::weave(MDataBlock& block) {
    const MObject node = thisMObject();
    MStatus status;
    MDataHandle pointsHandle = block.inputValue(inPoints, &status);
    STATUS_RETURN_ON_ERROR(status, "getting inPoints handle");
    MFnArrayAttrsData in(pointsHandle.data(), &status);
    // A failure here means the plug holds no point set data to read.
    if (!status) {
        MGlobal::displayError(plugName(node, inPoints) + ": please supply inPoints");
        return status;
    }
    WeaverSettings settings;
    settings.considerNormal = readInput(block, considerNormal).asBool();
    if (settings.considerNormal) settings.dotProdLimit = readInput(block, dotProdLimit).asFloat();
    HostPoints host;
    status = readPoints(node, in, settings.considerNormal, host);
    if (!status) return status;
    settings.box = readBoxCorners(block, boxPlugs());
    if (!checkBoxSet(node, boxPlugs(), settings.box)) return MS::kFailure;
    settings.radius = readInput(block, radius).asFloat();
    settings.makeManifold = readInput(block, makeManifold).asBool();
    if (!checkConnectedValues(node, settings)) return MS::kFailure;
    // Every other array on the set must have as many entries as "position", checked once the count
    // is known.
    if (!arrayLengthsMatch(in, host.count)) return MS::kFailure;

    StageTimer stage("upload");  // stages are timed only for benchmarks
    WeaveSettings weaving;
    if (!makeGrid(node, settings, host.positionFloats, weaving.grid)) return MS::kFailure;
    weaving.useNormal = settings.considerNormal;
    weaving.dotProdLimit = settings.dotProdLimit;
    weaving.radius = settings.radius;
    WovenTriangles woven;
    status = showDeviceResult(weaveTriangles(host.positionFloats, host.normalFloats, host.count,
                                             weaving, *offsets, stage, woven));
    if (!status) return status;

    stage.next("topology");
    MeshTopology topology(woven.corners, woven.edgeA, woven.edgeB, woven.edgeT,
                          host.positionFloats);
    // Once the topology is built, woven is emptied, so its host arrays are released before the
    // repair and output stages.
    woven = WovenTriangles();
    // Repair runs only when it is asked for and some edge carries more than two triangles; if it
    // cannot finish, a warning is shown and the mesh is still output.
    if (settings.makeManifold && topology.nonManifoldEdgeCount() > 0) {
        stage.next("repair");
        if (!topology.makeManifold().complete)
            MGlobal::displayWarning(MPlug(node, outMesh).info() + ": non-manifold mesh");
        // The timer returns to the topology stage, so orient is timed there whether or not repair
        // ran.
        stage.next("topology");
    }
    topology.orient();

    stage.next("outputs");
    const std::vector<const Triangle*> triangles = topology.triangles();
    std::vector<int> mask, newIndex;
    // The renumbering comes after repair and orientation, so points left only by dropped triangles
    // are not kept.
    const unsigned int used = numberUsedPoints(triangles, host.count, mask, newIndex);
    MFnArrayAttrsData usedSet;
    const MObject usedData = usedSet.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    // The reduced set is copied from the input set through the same mask, keeping its points in
    // the mesh's vertex order.
    if (!copyUsedPoints(usedSet, in, mask)) return MS::kFailure;
    MObject meshData;
    status = buildMesh(node, host.positions, triangles, mask, newIndex, used, meshData);
    if (!status) return status;
    status = setOutput(block, outMesh, meshData);
    if (!status) return status;
    return setOutput(block, outPoints, usedData);
}

// All attributes are created first, then added, then linked by attributeAffects, which needs
// attributes that are already added.
MStatus zuTriWeaver::initialize() {
    MFnNumericAttribute numeric;
    MFnTypedAttribute typed;
    MStatus status;

    status = createBoundingBoxInput(boxPlugs());
    if (!status) return status;

    considerNormal = numeric.create("considerNormal", "cn", MFnNumericData::kBoolean, 1, &status);
    STATUS_CHECK(status);
    STATUS_CHECK(numeric.setKeyable(true));
    dotProdLimit = numeric.create("dotProdLimit", "dpl", MFnNumericData::kFloat, 0.0, &status);
    STATUS_CHECK(status);
    // -1..1 is the range of the dot product of two unit normals.
    STATUS_CHECK(numeric.setMin(-1.0));
    STATUS_CHECK(numeric.setMax(1.0));
    STATUS_CHECK(numeric.setKeyable(true));
    radius = numeric.create("radius", "r", MFnNumericData::kFloat, 1.0, &status);
    STATUS_CHECK(status);
    // This minimum holds for values set on the node; a connected radius is checked in
    // checkConnectedValues.
    STATUS_CHECK(numeric.setMin(0.001));
    STATUS_CHECK(numeric.setKeyable(true));

    status = createPointSetInput(inPoints);
    if (!status) return status;

    makeManifold = numeric.create("makeManifold", "mm", MFnNumericData::kBoolean, 0, &status);
    STATUS_CHECK(status);
    STATUS_CHECK(numeric.setKeyable(true));

    // outMesh is output only and not stored, since every compute rebuilds it from the inputs.
    outMesh = typed.create("outMesh", "om", MFnData::kMesh, MObject::kNullObj, &status);
    STATUS_CHECK(status);
    STATUS_CHECK(typed.setReadable(true));
    STATUS_CHECK(typed.setWritable(false));
    STATUS_CHECK(typed.setStorable(false));
    STATUS_CHECK(typed.setKeyable(false));
    status = createPointSetOutput(outPoints);
    if (!status) return status;

    for (const MObject* attribute : {&boundingBox, &considerNormal, &dotProdLimit, &radius,
                                     &inPoints, &makeManifold, &outMesh, &outPoints})
        STATUS_CHECK(addAttribute(*attribute));
    for (const MObject* attribute :
         {&boundingBox, &considerNormal, &dotProdLimit, &radius, &inPoints, &makeManifold})
        STATUS_CHECK(attributeAffects(*attribute, outMesh));
    for (const MObject* attribute :
         {&boundingBox, &considerNormal, &dotProdLimit, &radius, &inPoints})
        STATUS_CHECK(attributeAffects(*attribute, outPoints));
    return MS::kSuccess;
}
