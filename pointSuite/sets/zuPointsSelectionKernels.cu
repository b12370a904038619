#include "pointSuite/sets/zuPointsSelectionKernels.h"

#include <thrust/copy.h>
#include <thrust/sort.h>

#include <deque>
#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/attributes/layerSampling.h"
#include "pointSuite/sets/setFunctions.h"
#include "pointSuite/sets/setKernels.h"

namespace {

constexpr unsigned long long kSelectionSeed = 123;

}  // namespace

__global__ void computeSelection(bool* visible, bool hasColor, const float* inColor, bool hasVertexColor,
                                 const float* colors, unsigned int meshPointsCount,
                                 const unsigned int* triIds, const float* uvs,
                                 const unsigned int* samplesTriID, const float* randomNumbers,
                                 unsigned int randomsNumber, unsigned int samplesCount) {
    (void)meshPointsCount;
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    float col = 0.0f;
    if (hasColor) col = inColor[i];
    if (hasVertexColor) {
        const TriangleCorners t = triangleCorners(triIds, samplesTriID[i]);
        const float u = uvs[2ull * i], v = uvs[2ull * i + 1];
        col = blendFromFirstCorner(colors[t.first], colors[t.second], colors[t.third], u, v);
    }
    visible[i] = randomNumbers[i % randomsNumber] < col;
}

__global__ void checkConditions(const float* const* attributes, const unsigned int* IdsToAdd,
                                const unsigned int* firstOperand, const unsigned short* operation,
                                const unsigned short* secondOperandType, const int* secondOperandInt,
                                const float* secondOperandFloat, bool* visible, unsigned int numOp,
                                unsigned int numIds, unsigned int pointIdPosition,
                                const unsigned int* idToAdd, unsigned int samplesCount) {
    (void)IdsToAdd;
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    for (unsigned int k = 0; k < numOp; ++k) {
        const float a = attributes[firstOperand[k]][i];
        const unsigned short type = secondOperandType[k];
        const float b = type == 0   ? static_cast<float>(secondOperandInt[k])
                        : type == 1 ? secondOperandFloat[k]
                                    : attributes[secondOperandInt[k]][i];
        bool pass;
        switch (operation[k]) {
            case 0: pass = a == b; break;
            case 1: pass = a > b; break;
            case 2: pass = a <= b; break;
            case 3: pass = a < b; break;
            case 4: pass = a >= b; break;
            default: pass = a != b; break;
        }
        if (!pass) {
            visible[i] = false;
            break;
        }
    }
    if (numIds > 0) {
        // Truncation toward zero of a negative or not-a-number id has no defined result: such a
        // point has no listed id.
        const float id = attributes[pointIdPosition][i];
        if (id >= 0.0f && id < 4294967296.0f && findId(idToAdd, numIds, static_cast<unsigned int>(id)))
            visible[i] = true;
    }
}

__global__ void checkDotProduct(const float* normal, bool* visible, float dotRange, float a, float b,
                                float c, unsigned int samplesCount) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    const float* nv = normal + 3ull * i;
    const float d = a * nv[0] + b * nv[1] + c * nv[2];
    if (dotRange + d < 0.0f) visible[i] = false;
}

struct SelectedPoints::Tables {
    explicit Tables(unsigned int count) : count(count), visible(count, true) {}

    unsigned int count;
    thrust::device_vector<bool> visible;
    DeviceTable<float> uv;
    std::deque<DeviceTable<float>> operands;  // added one by one, never moved once made
};

SelectedPoints::SelectedPoints(unsigned int count) : tables_(new Tables(count)) {}

SelectedPoints::~SelectedPoints() = default;

DeviceResult SelectedPoints::uploadSurfaceCoordinates(const std::string& what, const double* uv,
                                                      unsigned int count) {
    return uploadVectorsAsFloats(what, uv, count, 2, tables_->uv);
}

bool SelectedPoints::drawByColour(ColourDraw& colour) {
    const unsigned int n = tables_->count;
    thrust::device_vector<float> red, randoms;
    thrust::device_vector<unsigned int> corners;
    upload(colour.red, red);
    upload(colour.corners, corners);
    DeviceTable<float> inColor(std::move(colour.inColor));
    DeviceTable<unsigned int> triID(std::move(colour.triID));
    DeviceTable<float> uv = std::exchange(tables_->uv, DeviceTable<float>());
    if (!makeRandomTable(kSelectionSeed, kSelectionRandomTableSize, randoms)) return false;
    launchOneDimensional(computeSelection, n, devicePointer(tables_->visible), colour.hasColor, inColor.get(),
                         colour.hasVertexColor, devicePointer(red), colour.vertexCount, devicePointer(corners),
                         uv.get(), triID.get(), devicePointer(randoms), kSelectionRandomTableSize,
                         n);
    return kernelLaunchSucceeded("computeSelection");
}

void SelectedPoints::addOperand(std::vector<float>&& values) {
    tables_->operands.emplace_back(std::move(values));
}

bool SelectedPoints::applyConditions(const ConditionLists& lists) {
    const unsigned int n = tables_->count;
    std::deque<DeviceTable<float>> operands = std::exchange(tables_->operands, {});
    std::vector<const float*> addresses;
    for (DeviceTable<float>& operand : operands) addresses.push_back(operand.get());
    thrust::device_vector<const float*> attributes;
    thrust::device_vector<unsigned int> ids, firstOperand;
    thrust::device_vector<unsigned short> operation, secondType;
    thrust::device_vector<int> secondInt;
    thrust::device_vector<float> secondFloat;
    upload(addresses, attributes);
    upload(lists.idToAdd, ids);
    upload(lists.firstOperand, firstOperand);
    upload(lists.operation, operation);
    upload(lists.secondOperandType, secondType);
    upload(lists.secondOperandInt, secondInt);
    upload(lists.secondOperandFloat, secondFloat);
    thrust::sort(ids.begin(), ids.end());
    const unsigned int numOp = static_cast<unsigned int>(lists.operation.size());
    const unsigned int numIds = static_cast<unsigned int>(lists.idToAdd.size());
    launchOneDimensional(checkConditions, n, devicePointer(attributes), devicePointer(ids),
                         devicePointer(firstOperand), devicePointer(operation), devicePointer(secondType),
                         devicePointer(secondInt), devicePointer(secondFloat), devicePointer(tables_->visible),
                         numOp, numIds, lists.pointIdPosition, devicePointer(ids), n);
    return kernelLaunchSucceeded("checkConditions");
}

DeviceResult SelectedPoints::applyFacing(const std::string& what, const double* normals, unsigned int count,
                                         float range, float x, float y, float z) {
    const unsigned int n = tables_->count;
    DeviceTable<float> normal;
    const DeviceResult uploaded = uploadVectorsAsFloats(what, normals, count, 3, normal);
    if (!uploaded) return uploaded;
    launchOneDimensional(checkDotProduct, n, normal.get(), devicePointer(tables_->visible), range, x, y, z, n);
    return kernelLaunchSucceeded("checkDotProduct");
}

std::vector<char> SelectedPoints::mask() const {
    std::vector<char> mask(tables_->count);
    thrust::copy(tables_->visible.begin(), tables_->visible.end(), mask.begin());
    return mask;
}
