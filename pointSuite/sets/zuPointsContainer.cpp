/*
 * Weights each point of a set by where it lies in a container given by a world matrix, a type and
 * a fallof band, and outputs the set again with a fallof array taken from those weights. compute
 * answers only outPoints and runs contain inside guardedCompute. contain first validates the
 * position array and the set's lengths, then checks device memory. It then turns the world matrix
 * into the float inverse the kernel reads (localMatrix) and clamps fallof. computeContainerWeights
 * returns one weight per point. The output gets the input's arrays except fallof through
 * copyArraysByWeight, and its fallof array is rebuilt from the positive weights.
 */
#include "pointSuite/sets/zuPointsContainer.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MStringArray.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "common/arrayCopy.h"
#include "common/deviceBytes.h"
#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "pointSuite/sets/zuPointsContainerKernels.h"

const MTypeId zuPointsContainer::id(0xC0);
MObject zuPointsContainer::inPoints, zuPointsContainer::type, zuPointsContainer::inWorldMatrix,
    zuPointsContainer::fallof, zuPointsContainer::outPoints;

namespace {

// The inverse of the world matrix as the kernel reads it, column by column
// (matrix[4c + r] = inverse[r][c]); false with a message for a matrix without finite entries,
// without an inverse, or whose inverse's last column sums to 0 (every point would be divided
// by 0).
bool localMatrix(const MPlug& plug, const MMatrix& world, float matrix[16]) {
    // Every entry is tested before inversion, so no inverse is attempted on NaN or infinite
    // values.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(world(r, c))) {
                MGlobal::displayError(plug.name() + ": every entry must be finite");
                return false;
            }
    if (world.isSingular()) {
        MGlobal::displayError(plug.name() + ": the matrix has no inverse");
        return false;
    }
    const MMatrix inverse = world.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The transpose indexing puts column c at entries 4c to 4c + 3, so inverse(0, 3) lands
            // in matrix[12].
            matrix[4 * c + r] = static_cast<float>(inverse(r, c));
            // The check follows the narrowing to float, because a finite double inverse entry can
            // still overflow a float.
            if (!std::isfinite(matrix[4 * c + r])) {
                MGlobal::displayError(plug.name() + ": the inverse is beyond the float range");
                return false;
            }
        }
    // These are inverse(0..3, 3); an identity world matrix gives 0 + 0 + 0 + 1 = 1 and passes.
    if (matrix[12] + matrix[13] + matrix[14] + matrix[15] == 0.0f) {
        MGlobal::displayError(plug.name() + ": the inverse's last column sums to 0");
        return false;
    }
    return true;
}

}  // namespace

zuPointsContainer::~zuPointsContainer() = default;

void* zuPointsContainer::creator() { return new zuPointsContainer; }

MStatus zuPointsContainer::compute(const MPlug& plug, MDataBlock& block) {
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute("zuPointsContainer", [&] { return contain(plug, block); });
}

MStatus zuPointsContainer::contain(const MPlug& plug, MDataBlock& block) {
    const MObject node = thisMObject();
    PointSetInput input(node, inPoints);
    MStatus status = input.read(block, ": please supply inPoints");
    if (!status) return status;
    if (!input.requireArray("position", MFnArrayAttrsData::kVectorArray,
                            ": Input array does not contain position information"))
        return MS::kFailure;
    const MVectorArray position = input.set().getVectorData("position");
    const unsigned int n = position.length();
    // The set's arrays are checked against n, the position count, before anything is sized from
    // it.
    if (!input.checkAllLengths(n, "position")) return MS::kFailure;
    // The positions as floats (with their transfer), a weight per point and the matrix.
    if (!deviceMemoryFits(12ull * n + vectorTransferBytes(n) + 4ull * n + 16 * sizeof(float),
                          "zuPointsContainer: Not enough memory on GPU for data"))
        return MS::kFailure;
    float hostMatrix[16];
    // The matrix plug is passed so any message names it.
    if (!localMatrix(MPlug(node, inWorldMatrix), block.inputValue(inWorldMatrix).asMatrix(), hostMatrix))
        return MS::kFailure;
    const unsigned short containerType = static_cast<unsigned short>(block.inputValue(type).asInt());
    float band = block.inputValue(fallof).asFloat();
    // The band is clamped into [0, 1], and the compute fails when clampFinite rejects the value.
    if (!clampFinite(node, fallof, 0.0f, 1.0f, band)) return MS::kFailure;

    std::vector<float> weights;
    // The label leads any error about a position. nullptr stands in for an empty set, whose
    // element 0 cannot be indexed.
    status = showDeviceResult(computeContainerWeights((input.plugName() + ": 'position'").asChar(),
                                                      n ? &position[0].x : nullptr, n, hostMatrix, containerType,
                                                      band, weights));
    if (!status) return status;

    MFnArrayAttrsData output;
    MObject data = output.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    MStringArray skipped;
    // fallof is left out of the copy because it is rewritten below from the new weights.
    skipped.append("fallof");
    copyArraysByWeight(output, input.set(), skipped, weights);
    MDoubleArray kept = output.doubleArray("fallof", &status);
    if (!status) {
        std::cerr << status.errorString() << std::endl;
        return status;
    }
    // Whatever fallof values the output array already holds are cleared before the weights are
    // appended.
    kept.clear();
    // Only weights above 0 are appended, in point order, so weights 0, 0.5 and 1 give the fallof
    // values 0.5 and 1.
    for (float w : weights)
        if (static_cast<double>(w) > 0.0) kept.append(w);
    return setOutputPoints(block, outPoints, plug, data);
}

// Adds type (int, 0 to 1), inWorldMatrix and fallof (float, 0 to 1), with inPoints, type,
// inWorldMatrix and fallof as the inputs outPoints depends on.
MStatus zuPointsContainer::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints);
    if (!status) return status;
    MFnNumericAttribute numeric;
    type = numeric.create("type", "t", MFnNumericData::kInt, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in type.\n");
    numeric.setKeyable(true);
    numeric.setMin(0.0);
    numeric.setMax(1.0);
    MFnMatrixAttribute matrix;
    inWorldMatrix = matrix.create("inWorldMatrix", "iwm", MFnMatrixAttribute::kDouble, &status);
    STATUS_RETURN_ON_ERROR(status, "in inWorldMatrix.\n");
    // The matrix is not storable, so it is not saved with the scene and comes only from a
    // connection or a set value.
    matrix.setStorable(false);
    fallof = numeric.create("fallof", "f", MFnNumericData::kFloat, 0.0, &status);
    STATUS_RETURN_ON_ERROR(status, "in fallof.\n");
    numeric.setKeyable(true);
    numeric.setMin(0.0);
    numeric.setMax(1.0);
    return addAttributes({&inPoints, &type, &inWorldMatrix, &fallof, &outPoints},
                         {&inPoints, &type, &inWorldMatrix, &fallof}, outPoints);
}
