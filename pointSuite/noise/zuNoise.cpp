/*
 * A deformer that moves each point of its geometry by fractal noise worked out inside the space
 * given by the deformSpace matrix, and builds per-axis curves that show that noise. deform reads
 * the three noise generators in the order Y, X, Z, copies the points into an interleaved double
 * array, hands them to displacePointsByNoise with the matrices into and out of the space, and
 * writes the result back. compute sends each visualisationPoints plug to computeCurve, which
 * evaluates the same noises on the host with fractalNoise2. accessoryNodeSetup builds a transform
 * and a zuNoiseLocator and wires them to these attributes.
 */
#include "pointSuite/noise/zuNoise.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/nodeAttributes.h"
#include "common/statusCheck.h"
#include "pointSuite/display/zuNoiseLocator.h"
#include "pointSuite/noise/noiseGenerator.h"
#include "pointSuite/noise/zuNoiseKernels.h"

const MTypeId zuNoise::id(0xD0);
MObject zuNoise::deformSpace;
// The per-axis attributes are arrays of three, indexed by Axis: 0 is x, 1 is y, 2 is z.
MObject zuNoise::visualisationPoints[3];
MObject zuNoise::length[3];
MObject zuNoise::pointsCount[3];
MObject zuNoise::noiseOctaves[3];
MObject zuNoise::noiseSeed[3];
MObject zuNoise::noiseFreq[3];
MObject zuNoise::noiseAmp[3];

namespace {

enum Axis { kX = 0, kY = 1, kZ = 2 };

// Copies the first three columns of all four rows; the fourth column, which affinePart sets to (0,
// 0, 0, 1), is dropped.
AffineMatrix affineOf(const MMatrix& matrix) {
    AffineMatrix a;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) a.m[row][col] = matrix(row, col);
    return a;
}

// The affine transform that a deformSpace matrix stands for: its last column taken as
// (0, 0, 0, 1). The way into the space is the inverse of this, so that a point taken in and back
// out comes back where it was whatever the matrix's last column holds.
MMatrix affinePart(const MMatrix& matrix) {
    MMatrix affine = matrix;
    for (int row = 0; row < 3; ++row) affine(row, 3) = 0.0;
    affine(3, 3) = 1.0;
    return affine;
}

// Any NaN or infinite entry makes the matrix unusable, and deform checks this before asking
// whether it is singular.
bool finiteMatrix(const MMatrix& m) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (!std::isfinite(m(row, col))) return false;
    return true;
}

const char* const kAxisLetters[3] = {"x", "y", "z"};

// Long names put "o" before the axis letter, so axis 1 with "Length" gives "oyLength"; brief names
// from axisBrief have no "o", so axis 2 with "pc" gives "zpc".
MString axisName(int axis, const char* suffix) {
    return MString("o") + kAxisLetters[axis] + suffix;
}
MString axisBrief(int axis, const char* suffix) { return MString(kAxisLetters[axis]) + suffix; }

// A null min or max leaves that bound unset. The attribute is keyable, storable, readable and
// writable, and any failure returns an error that names the attribute.
MStatus addNumeric(MObject& attribute, const MString& name, const MString& brief,
                   MFnNumericData::Type type, double value, const double* min, const double* max) {
    MFnNumericAttribute numeric;
    MStatus status;
    attribute = numeric.create(name, brief, type, value, &status);
    STATUS_RETURN_ON_ERROR(status, "in " + std::string(name.asChar()) + ".");
    if (min) numeric.setMin(*min);
    if (max) numeric.setMax(*max);
    numeric.setKeyable(true);
    numeric.setStorable(true);
    numeric.setReadable(true);
    numeric.setWritable(true);
    STATUS_RETURN_ON_ERROR(MPxNode::addAttribute(attribute),
                           "adding " + std::string(name.asChar()) + ".");
    return MS::kSuccess;
}

}  // namespace

zuNoise::~zuNoise() = default;

void* zuNoise::creator() { return new zuNoise; }

MStatus zuNoise::initialize() {
    MStatus status;
    MFnMatrixAttribute matrix;
    // deformSpace is not stored with the scene, since accessoryNodeSetup connects it to a
    // transform's matrix.
    deformSpace = matrix.create("deformSpace", "dSp", MFnMatrixAttribute::kDouble, &status);
    STATUS_RETURN_ON_ERROR(status, "in deformSpace.");
    matrix.setStorable(false);
    STATUS_RETURN_ON_ERROR(addAttribute(deformSpace), "adding deformSpace.");
    for (int axis = 0; axis < 3; ++axis) {
        MFnTypedAttribute typed;
        visualisationPoints[axis] = typed.create(axisName(axis, "VisualisationPoints"),
                                                 MString("o") + kAxisLetters[axis] + "P",
                                                 MFnData::kVectorArray, MObject::kNullObj, &status);
        STATUS_RETURN_ON_ERROR(status, "in VisualisationPoints.");
        typed.setStorable(false);
        typed.setConnectable(true);
        STATUS_RETURN_ON_ERROR(addAttribute(visualisationPoints[axis]),
                               "adding VisualisationPoints.");
    }
    // Defaults: octaves 4 within 1 to 10, a seed equal to the axis index so the three axes start
    // with different tables, frequency 1, and amplitude 0, so a new node leaves the geometry where
    // it is.
    const double minCount = 5, maxCount = 500, minOctaves = 1, maxOctaves = 10, minSeed = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const char* letter = kAxisLetters[axis];
        status = addNumeric(length[axis], axisName(axis, "Length"), MString("o") + letter + "L",
                            MFnNumericData::kFloat, 0, nullptr, nullptr);
        // Each attribute is created only while the ones before it succeeded, and the first failure
        // is returned after the chain.
        if (status)
            status =
                addNumeric(pointsCount[axis], axisName(axis, "PointsCount"), axisBrief(axis, "pc"),
                           MFnNumericData::kInt, 0, &minCount, &maxCount);
        if (status)
            status = addNumeric(noiseOctaves[axis], axisName(axis, "NoiseOctaves"),
                                axisBrief(axis, "no"), MFnNumericData::kInt, 4, &minOctaves,
                                &maxOctaves);
        if (status)
            status = addNumeric(noiseSeed[axis], axisName(axis, "NoiseSeed"), axisBrief(axis, "ns"),
                                MFnNumericData::kInt, axis, &minSeed, nullptr);
        if (status)
            status = addNumeric(noiseFreq[axis], axisName(axis, "NoiseFreq"), axisBrief(axis, "nf"),
                                MFnNumericData::kFloat, 1, nullptr, nullptr);
        if (status)
            status = addNumeric(noiseAmp[axis], axisName(axis, "NoiseAmp"), axisBrief(axis, "na"),
                                MFnNumericData::kFloat, 0, nullptr, nullptr);
        if (!status) return status;
    }
    STATUS_RETURN_ON_ERROR(attributeAffects(deformSpace, outputGeom),
                           "in attributeAffects(deformSpace).");
    // An axis's length and point count affect only its own curve. Its noise settings affect the
    // other two axes' curves, because a curve is moved by the other axes' noises, and they also
    // affect the output geometry.
    for (int axis = 0; axis < 3; ++axis) {
        STATUS_RETURN_ON_ERROR(attributeAffects(length[axis], visualisationPoints[axis]),
                               "in attributeAffects.");
        STATUS_RETURN_ON_ERROR(attributeAffects(pointsCount[axis], visualisationPoints[axis]),
                               "in attributeAffects.");
        for (const MObject* noise :
             {&noiseOctaves[axis], &noiseSeed[axis], &noiseFreq[axis], &noiseAmp[axis]}) {
            for (int other = 0; other < 3; ++other)
                if (other != axis)
                    STATUS_RETURN_ON_ERROR(attributeAffects(*noise, visualisationPoints[other]),
                                           "in attributeAffects.");
            STATUS_RETURN_ON_ERROR(attributeAffects(*noise, outputGeom), "in attributeAffects.");
        }
    }
    return MS::kSuccess;
}

bool zuNoise::readGenerator(MDataBlock& block, int axis, NoiseGenerator& g) {
    MStatus status;
    const int octaves = block.inputValue(noiseOctaves[axis], &status).asInt();
    STATUS_CHECK(status);
    const int seed = block.inputValue(noiseSeed[axis], &status).asInt();
    STATUS_CHECK(status);
    const float freq = block.inputValue(noiseFreq[axis], &status).asFloat();
    STATUS_CHECK(status);
    const float amp = block.inputValue(noiseAmp[axis], &status).asFloat();
    STATUS_CHECK(status);
    const MObject self = thisMObject();
    // A non-finite frequency or amplitude stops the read before the generator is changed.
    if (!checkFinite(self, noiseFreq[axis], freq) || !checkFinite(self, noiseAmp[axis], amp))
        return false;
    // Octaves are clamped to the attribute's range of 1 to 10, so prepareNoiseTables always finds
    // octaves to sum and builds the tables here. A negative seed becomes 0.
    g.octaves = std::clamp(octaves, 1, 10);
    g.freq = freq;
    g.amp = amp;
    g.seed = unsigned(std::max(seed, 0));
    g.needsInit = true;
    prepareNoiseTables(g);
    return true;
}

MStatus zuNoise::deform(MDataBlock& block, MItGeometry& iterator, const MMatrix&, unsigned int) {
    MStatus status;
    // The matrix is reduced to its affine part first, so that the finiteness and singularity tests
    // apply to the transform that is actually inverted.
    const MMatrix space = affinePart(block.inputValue(deformSpace, &status).asMatrix());
    STATUS_CHECK(status);
    // A matrix that cannot be inverted is reported and the geometry is left unmoved, but the
    // method still returns success so that the node does not fail.
    if (!finiteMatrix(space) || space.isSingular()) {
        MGlobal::displayError(MPlug(thisMObject(), deformSpace).name() +
                              ": the matrix has no inverse; the geometry is left as it is");
        return MS::kSuccess;
    }
    // Ny, Nx, Nz: the order in which the points move.
    auto generators = std::make_unique<NoiseGenerator[]>(3);
    if (!readGenerator(block, kY, generators[0]) || !readGenerator(block, kX, generators[1]) ||
        !readGenerator(block, kZ, generators[2]))
        return MS::kFailure;

    MPointArray points;
    STATUS_CHECK(iterator.allPositions(points, MSpace::kObject));
    const unsigned int count = points.length();
    if (count == 0) return MS::kSuccess;
    // The device needs three doubles per point plus the three generators; for 1000 points this is
    // 24000 bytes plus 3 * sizeof(NoiseGenerator).
    const unsigned long long bytes = 3ull * count * sizeof(double) + 3ull * sizeof(NoiseGenerator);
    if (!deviceMemoryFits(bytes, "zuNoise: Not enough memory on GPU")) return MS::kFailure;
    // The coordinates are interleaved x, y, z per point, in object space.
    std::vector<double> coordinates(3ull * count);
    for (unsigned int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) coordinates[3ull * i + c] = points[i][c];
    // The inverse of the matrix takes points into the noise space and the matrix itself brings
    // them back out. The points are written back only when the computation succeeds.
    const MStatus moved = guardedCompute("zuNoise", [&] {
        return showDeviceResult(displacePointsByNoise(coordinates, generators.get(),
                                                      affineOf(space.inverse()), affineOf(space)));
    });
    if (!moved) return moved;
    for (unsigned int i = 0; i < count; ++i)
        points[i] =
            MPoint(coordinates[3ull * i], coordinates[3ull * i + 1], coordinates[3ull * i + 2]);
    STATUS_CHECK(iterator.setAllPositions(points, MSpace::kObject));
    return MS::kSuccess;
}

MStatus zuNoise::compute(const MPlug& plug, MDataBlock& block) {
    // Only the three curve plugs are handled here; every other plug, including the deformation,
    // goes to the base deformer.
    for (int axis = 0; axis < 3; ++axis)
        if (plug == visualisationPoints[axis]) return computeCurve(axis, plug, block);
    return MPxDeformerNode::compute(plug, block);
}

// The curve of an axis: n points (n = PointsCount within 5 to 500) at s = 0, step, 2 step, ...
// (step = Length / n) along the axis, moved by the other two axes' noises as deform moves them.
MStatus zuNoise::computeCurve(int axis, const MPlug& plug, MDataBlock& block) {
    MStatus status;
    // Example: with Length 10 and PointsCount 4, n is clamped to 5 and step is 2, so s runs
    // through 0, 2, 4, 6 and 8, and the curve stops short of 10.
    const int n = std::clamp(block.inputValue(pointsCount[axis], &status).asInt(), 5, 500);
    STATUS_CHECK(status);
    const float curveLength = block.inputValue(length[axis], &status).asFloat();
    STATUS_CHECK(status);
    if (!checkFinite(thisMObject(), length[axis], curveLength)) return MS::kFailure;
    const float step = curveLength / float(n);
    auto generators = std::make_unique<NoiseGenerator[]>(3);
    // Only the two other axes' generators are read; this axis's own generator keeps its defaults
    // and is never evaluated.
    for (int other = 0; other < 3; ++other)
        if (other != axis && !readGenerator(block, other, generators[other])) return MS::kFailure;
    NoiseGenerator &nx = generators[kX], &ny = generators[kY], &nz = generators[kZ];
    MVectorArray curve;
    for (int i = 0; i < n; ++i) {
        const float s = float(i) * step;
        // fractalNoise2 scales its coordinates in place, so both pairs are filled again before
        // every call. The second noise takes the first noise's value a as one of its coordinates.
        float first[2], second[2];
        if (axis == kX) {
            first[0] = s, first[1] = 0;
            const float a = fractalNoise2(ny, first);
            second[0] = s, second[1] = a;
            curve.append(MVector(s, a, fractalNoise2(nz, second)));
        } else if (axis == kY) {
            first[0] = s, first[1] = 0;
            const float a = fractalNoise2(nx, first);
            second[0] = a, second[1] = s;
            curve.append(MVector(a, s, fractalNoise2(nz, second)));
        } else {
            first[0] = 0, first[1] = s;
            const float a = fractalNoise2(ny, first);
            second[0] = a, second[1] = s;
            curve.append(MVector(fractalNoise2(nx, second), a, s));
        }
    }
    // The points are wrapped as vector array data for the locator's curvePoints, and the plug is
    // marked clean.
    MFnVectorArrayData fn;
    MObject data = fn.create(curve, &status);
    STATUS_CHECK(status);
    MDataHandle out = block.outputValue(plug, &status);
    STATUS_CHECK(status);
    out.set(data);
    block.setClean(plug);
    return MS::kSuccess;
}

// The accessory transform's matrix drives this attribute.
MObject& zuNoise::accessoryAttribute() const { return deformSpace; }

// A transform whose matrix drives deformSpace, and below it a zuNoiseLocator that passes curve
// lengths and point counts in and draws the curves.
MStatus zuNoise::accessoryNodeSetup(MDagModifier& modifier) {
    MStatus status;
    MObject transform = modifier.createNode("transform", MObject::kNullObj, &status);
    STATUS_CHECK(status);
    // The locator is created under the transform, so it follows the transform that positions the
    // deform space.
    MObject locator = modifier.createNode(zuNoiseLocator::id, transform, &status);
    STATUS_CHECK(status);
    MFnDependencyNode transformFn(transform);
    status =
        modifier.connect(transform, transformFn.attribute("matrix"), thisMObject(), deformSpace);
    STATUS_CHECK(status);
    const MObject self = thisMObject();
    for (int axis = 0; axis < 3; ++axis) {
        status = modifier.connect(locator, zuNoiseLocator::crvLenOut[axis], self, length[axis]);
        STATUS_CHECK(status);
        status = modifier.connect(locator, zuNoiseLocator::crvPtsCountOut[axis], self,
                                  pointsCount[axis]);
        STATUS_CHECK(status);
        status = modifier.connect(self, visualisationPoints[axis], locator,
                                  zuNoiseLocator::curvePoints[axis]);
        STATUS_CHECK(status);
    }
    // Every connection has passed STATUS_CHECK by this point, so this returns the status of the
    // last connect.
    return status;
}
