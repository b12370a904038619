#include "pointSuite/attributes/zuPointsObjectIdKernels.h"

#include <thrust/scan.h>

#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "pointSuite/attributes/attributeKernels.h"
#include "pointSuite/attributes/layerSampling.h"
#include "pointSuite/deviceFunctions.h"

namespace {

// The index of the channel a draw q picks from sums: red while q is within R, green within
// R + G, else blue.
__device__ inline unsigned int pickChannel(float red, float redGreen, float q) {
    return red >= q ? 0u : (redGreen >= q ? 1u : 2u);
}

}  // namespace

__global__ void computePointId(unsigned int* id, unsigned int baseId, const unsigned int* randomIndex,
                               const float* probability, unsigned int randomInputCount,
                               float totalProbabilityFactor, unsigned short layersCount,
                               const float* colors, const unsigned int* rgbId,
                               unsigned int meshPointsCount, const unsigned int* triIds,
                               const float* uvs, const unsigned int* samplesTriID, bool hasColor,
                               const float* inColor, unsigned int idRed, unsigned int idGreen,
                               unsigned int idBlue, const float* randomNumbers,
                               unsigned int randomsNumber, unsigned int samplesCount) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    unsigned int result = baseId;
    if (randomInputCount != 0 && totalProbabilityFactor > 0.0f) {
        const float draw = randomNumbers[i % randomsNumber];
        result = randomInputCount == 1
                     ? randomIndex[0]
                     : randomIndex[getTriIndex(probability, randomInputCount, totalProbabilityFactor, draw)];
    }
    if (layersCount > 0) {
        const TriangleCorners t = triangleCorners(triIds, samplesTriID[i]);
        const float u = uvs[2ull * i], v = uvs[2ull * i + 1];
        for (unsigned short l = 0; l < layersCount; ++l) {
            const CornerColors c = cornerColors(colors, l, meshPointsCount, t);
            const float alpha = blendedAlpha(c, CornerBlend::fromFirstCorner, u, v);
            if (alpha < 0.0001f) continue;
            if (alpha < 0.999999f && randomNumbers[(i + 2) % randomsNumber] > alpha) continue;
            const float r = blendedChannel(c, 0, CornerBlend::fromFirstCorner, u, v);
            const float g = blendedChannel(c, 1, CornerBlend::fromFirstCorner, u, v);
            const float b = blendedChannel(c, 2, CornerBlend::fromFirstCorner, u, v);
            const float sum = (r + g) + b;
            if (sum < 0.0001f) continue;
            const unsigned int channel = pickChannel(r, r + g, randomNumbers[i % randomsNumber] * sum);
            const float value = channel == 0 ? r : (channel == 1 ? g : b);
            if (randomNumbers[(i + 1) % randomsNumber] <= value) result = rgbId[3u * l + channel];
        }
    }
    if (hasColor) {
        const float* c = inColor + 3ull * i;
        const float r = clampTo(c[0], 0.0f, 1.0f), g = clampTo(c[1], 0.0f, 1.0f), b = clampTo(c[2], 0.0f, 1.0f);
        const float sum = (g + r) + b;
        if (sum > 0.000001f) {
            const float q = randomNumbers[i % randomsNumber] * sum;
            const unsigned int channel = q <= r ? 0u : (g + r >= q ? 1u : 2u);
            const float value = channel == 0 ? r : (channel == 1 ? g : b);
            if (randomNumbers[(i + 1) % randomsNumber] <= value)
                result = channel == 0 ? idRed : (channel == 1 ? idGreen : idBlue);
        }
    }
    id[i] = result;
}

struct ObjectIndexTable::Storage {
    explicit Storage(unsigned int count) : table(count) {}
    DeviceTable<unsigned int> table;
    std::vector<unsigned int> scratch;
};

ObjectIndexTable::ObjectIndexTable() = default;
ObjectIndexTable::~ObjectIndexTable() = default;

const unsigned int* ObjectIndexTable::hostValues() {
    return storage_->table.hostValues(storage_->scratch);
}

DeviceResult computeObjectIds(ObjectIdInputs&& inputs, unsigned int n,
                              ObjectIndexTable& indices) {
    LayerTables& layers = inputs.layers;
    indices.storage_.reset(new ObjectIndexTable::Storage(n));
    thrust::device_vector<unsigned int> randomIndex, deviceRgbId, corners;
    thrust::device_vector<float> probability, colors, randoms;
    DeviceTable<unsigned int>& ids = indices.storage_->table;
    DeviceTable<unsigned int> triID(std::move(layers.triID));
    DeviceTable<float> uvs(std::move(layers.uv)), color(std::move(inputs.color));
    upload(inputs.candidateIds, randomIndex);
    upload(inputs.candidateWeights, probability);
    thrust::inclusive_scan(probability.begin(), probability.end(), probability.begin());
    const float total = probability.empty() ? 0.0f : static_cast<float>(probability.back());
    upload(inputs.layerIds, deviceRgbId);
    upload(layers.colors, colors);
    upload(layers.corners, corners);
    if (!makeRandomTable(inputs.seed, inputs.randomCount, randoms)) return false;
    launchOneDimensional(computePointId, n, ids.get(), inputs.baseId, devicePointer(randomIndex),
                         devicePointer(probability), static_cast<unsigned int>(inputs.candidateIds.size()), total,
                         layers.count, devicePointer(colors), devicePointer(deviceRgbId), layers.vertexCount,
                         devicePointer(corners), uvs.get(), triID.get(), inputs.hasColor,
                         color.get(), inputs.colorIds[0], inputs.colorIds[1], inputs.colorIds[2],
                         devicePointer(randoms), inputs.randomCount, n);
    return kernelLaunchSucceeded("computePointId");
}
