/*
 * Transforms a point set by a world matrix on the device: "position" with translation, and any of
 * the five aim arrays that are present without it. transform checks every aim array before any
 * device work, converts the matrix with deviceMatrix, and tests the memory. It then builds the
 * output set and calls transformArray once per array. Each call writes into that array's storage
 * in the output.
 */
#include "pointSuite/attributes/zuPointsTransform.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>

#include <cmath>

#include "common/deviceBytes.h"
#include "common/deviceMemory.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "pointSuite/attributes/zuPointsTransformKernels.h"

const MTypeId zuPointsTransform::id(0xC8);
MObject zuPointsTransform::inPoints, zuPointsTransform::inWorldMatrix, zuPointsTransform::outPoints;

namespace {

const char kNodeName[] = "zuPointsTransform";
// Directions rather than places, so they are transformed with translate false; their names also go
// to createPassThroughSet.
const char* const kAimArrays[] = {"aimDirection", "aimPosition", "aimAxis", "aimUpAxis", "aimWorldUp"};

// The matrix as the kernel takes it (transposed), or false with a message when it has an entry
// that is not finite or its last column sums to 0 (every result would be divided by 0).
bool deviceMatrix(const MPlug& plug, const MMatrix& m, float matrix[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Transposes: matrix[4 * r + c] takes m(c, r), so matrix[1] is m(1, 0). A double
            // beyond the float range casts to infinity and is refused here.
            matrix[4 * r + c] = static_cast<float>(m(c, r));
            if (!std::isfinite(matrix[4 * r + c])) {
                MGlobal::displayError(plug.name() + ": every entry must be a finite float");
                return false;
            }
        }
    // Sums the host matrix's last column, m(0,3) to m(3,3); an affine matrix gives 0 + 0 + 0 + 1 =
    // 1. The sum can overflow even when each entry is finite, hence the isfinite test.
    const float w = matrix[15] + (matrix[14] + (matrix[12] + matrix[13]));
    if (w == 0.0f || !std::isfinite(w)) {
        MGlobal::displayError(plug.name() + ": the last column must not sum to 0");
        return false;
    }
    return true;
}

// Transforms one vector array on the device into its array of the output.
// A result beyond the float range is refused with the output plug's name.
MStatus transformArray(const char* name, const MVectorArray& values, const MString& plugName,
                       const float matrix[16], bool translate, const MString& outputName,
                       MFnArrayAttrsData& output) {
    // With n = 0 a null pointer is passed, since &values[0] of an empty array must not be taken.
    const unsigned int n = values.length();
    double* transformed = nullptr;
    MStatus status = vectorArrayStorage(output, name, n, transformed);
    if (!status) return status;
    bool notFinite = false;
    // The lead of the kernel's refusal, such as the plug name followed by ": 'aimAxis'"; the
    // kernel appends ": entry <i> is not a finite float".
    const MString what = plugName + ": '" + name + "'";
    status = showDeviceResult(transformVectors(what.asChar(), n ? &values[0].x : nullptr, n, matrix, translate,
                                               transformed, notFinite));
    if (!status) return status;
    return checkFilledVectors(output, name, notFinite, outputName);
}

}  // namespace

zuPointsTransform::~zuPointsTransform() = default;

void* zuPointsTransform::creator() { return new zuPointsTransform; }

MStatus zuPointsTransform::compute(const MPlug& plug, MDataBlock& block) {
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute(kNodeName, [&] { return transform(plug, block); });
}

MStatus zuPointsTransform::transform(const MPlug& plug, MDataBlock& block) {
    PointSetInput input(thisMObject(), inPoints);
    MStatus status = input.read(block, ": please supply inPoints");
    if (!status) return status;
    if (!input.requireArray("position", MFnArrayAttrsData::kVectorArray, ": Points position missing"))
        return MS::kFailure;
    const MVectorArray position = input.set().getVectorData("position");
    const unsigned int n = position.length();
    // Every aim array is checked before any device work, so a refusal leaves nothing half done.
    for (const char* name : kAimArrays) {
        MFnArrayAttrsData::Type kind;
        // A missing aim array is skipped. A present one must be a vector array exactly as long as
        // "position", because it is transformed point by point.
        if (!input.set().checkArrayExist(name, kind)) continue;
        if (kind != MFnArrayAttrsData::kVectorArray) {
            input.show(MString(": wrong '") + name + "' attribute type");
            return MS::kFailure;
        }
        if (input.set().getVectorData(name).length() != n) {
            input.show(MString(": wrong '") + name + "' attribute array length");
            return MS::kFailure;
        }
    }

    MDataHandle matrixHandle = block.inputValue(inWorldMatrix, &status);
    STATUS_RETURN_ON_ERROR(status, "handle = block.inputValue( inWorldMatrix );");
    float matrix[16];
    if (!deviceMatrix(MPlug(thisMObject(), inWorldMatrix), matrixHandle.asMatrix(), matrix))
        return MS::kFailure;
    // The matrix and one array's floats (one array at a time), with their transfer.
    if (!deviceMemoryFits(16 * sizeof(float) + 12ull * n + vectorTransferBytes(n),
                          "zuPointsTransform: Not enough memory on GPU"))
        return MS::kFailure;

    MStringArray aimNames;
    for (const char* name : kAimArrays) aimNames.append(name);
    MFnArrayAttrsData output;
    MObject data;
    status = createPassThroughSet(input.set(), {{"position", MFnArrayAttrsData::kVectorArray}},
                                  output, data, aimNames);
    if (!status) return status;
    // Only positions take the translation.
    status = transformArray("position", position, input.plugName(), matrix, true, plug.name(), output);
    if (!status) return status;
    for (const char* name : kAimArrays) {
        // Any aim array present was already checked as a vector array of length n.
        if (!input.has(name, MFnArrayAttrsData::kVectorArray)) continue;
        status = transformArray(name, input.set().getVectorData(name), input.plugName(), matrix,
                                false, plug.name(), output);
        if (!status) return status;
    }
    return setOutputPoints(block, outPoints, plug, data);
}

MStatus zuPointsTransform::initialize() {
    MStatus status = createPointSetPlugs(inPoints, outPoints);
    if (!status) return status;
    MFnMatrixAttribute matrix;
    inWorldMatrix = matrix.create("inWorldMatrix", "iwm", MFnMatrixAttribute::kDouble, &status);
    STATUS_RETURN_ON_ERROR(status, "in inWorldMatrix.\n");
    // The matrix is not saved with the scene.
    matrix.setStorable(false);
    return addAttributes({&inPoints, &inWorldMatrix, &outPoints}, {&inPoints, &inWorldMatrix},
                         outPoints);
}
