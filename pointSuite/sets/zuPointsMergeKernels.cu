#include "pointSuite/sets/zuPointsMergeKernels.h"

#include <gpu/thrust.h>
#include <thrust/sequence.h>
#include <thrust/sort.h>

#include "common/deviceArrays.h"
#include "common/deviceBytes.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "pointSuite/deviceFunctions.h"
#include "pointSuite/sets/setFunctions.h"
#include "pointSuite/sets/setKernels.h"

namespace {

// Whether the ids ascend (strictly: every id unique), as a scatter's do.
bool ascending(const std::vector<unsigned int>& ids, bool strictly) {
    for (size_t i = 1; i < ids.size(); ++i) {
        const unsigned int previous = ids[i - 1], id = ids[i];
        if (strictly ? previous >= id : previous > id) return false;
    }
    return true;
}

}  // namespace

__global__ void blendValues(const unsigned int* points1ID, const unsigned int* points2ID,
                            const unsigned int* map, const unsigned short* typeArray, float** data,
                            float factor, unsigned short attrCount, bool hasFallof, const float* fallof,
                            unsigned int samplesCount, unsigned int samplesCount2) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount2) return;
    const unsigned int k = getElementIndex(points1ID, samplesCount, points2ID[i]);
    if (k == 0xFFFFFFFFu) return;
    const unsigned long long j = map[k];
    const float w = hasFallof ? factor * fallof[i] : factor;
    for (unsigned short a = 0; a < attrCount; ++a) {
        float* d1 = data[2 * a];
        const float* d2 = data[2 * a + 1];
        if (typeArray[a] == kBlendDouble) {
            d1[j] = d1[j] * (1.0f - w) + w * d2[i];
        } else if (typeArray[a] == kBlendInt) {
            // Exact where both values are equal, and at w = 0 and 1.
            d1[j] = d1[j] + w * (d2[i] - d1[j]);
        } else if (typeArray[a] == kBlendVector) {
            for (unsigned long long c = 0; c < 3; ++c)
                d1[3 * j + c] = d1[3 * j + c] * (1.0f - w) + w * d2[3ull * i + c];
        }
    }
}

std::vector<unsigned int> lastPointOfEachId(const std::vector<unsigned int>& ids) {
    const unsigned int m = static_cast<unsigned int>(ids.size());
    if (ascending(ids, true)) return {};
    thrust::device_vector<unsigned int> keys, order(m);
    upload(ids, keys);
    thrust::sequence(gpu::parallel, order.begin(), order.end());
    // Stable, so a run of equal ids keeps the set's order and its last entry is the last point.
    thrust::stable_sort_by_key(gpu::parallel, keys.begin(), keys.end(), order.begin());
    std::vector<unsigned int> sortedKeys, sortedOrder;
    download(keys, sortedKeys);
    download(order, sortedOrder);
    std::vector<unsigned int> kept;
    for (unsigned int i = 0; i < m; ++i)
        if (i + 1 == m || sortedKeys[i] != sortedKeys[i + 1]) kept.push_back(sortedOrder[i]);
    if (kept.size() == m) kept.clear();
    return kept;
}

unsigned long long lastPointOfEachIdBytes(const std::vector<unsigned int>& ids) {
    if (ascending(ids, true)) return 0;
    const unsigned long long m = ids.size();
    return 4 * m + 4 * m + sortScratchBytes(m, 4, 4);  // the keys and the order, sorted
}

void blendedAsInts(const float* values, unsigned int count, int* ints) {
    for (unsigned int i = 0; i < count; ++i) ints[i] = truncateToInt(values[i]);
}

struct PointBlend::Tables {
    std::vector<unsigned short> codes;
    // The first and the second set's table of each array in turn.
    std::vector<DeviceTable<float>> buffers;
};

PointBlend::PointBlend() : tables_(new Tables) {}

PointBlend::~PointBlend() = default;

void PointBlend::addArray(BlendCode code, std::vector<float>&& first, std::vector<float>&& second) {
    tables_->codes.push_back(code);
    tables_->buffers.emplace_back(std::move(first));
    tables_->buffers.emplace_back(std::move(second));
}

bool PointBlend::blend(const std::vector<unsigned int>& ids1, const std::vector<unsigned int>& ids2,
                       const std::vector<float>& fallofWeights, float factor) {
    const unsigned int n = static_cast<unsigned int>(ids1.size());
    const unsigned int m2 = static_cast<unsigned int>(ids2.size());
    const bool hasFallof = !fallofWeights.empty();
    std::vector<float*> pointers;
    for (DeviceTable<float>& buffer : tables_->buffers) pointers.push_back(buffer.get());
    thrust::device_vector<unsigned short> typeArray;
    thrust::device_vector<float*> table;
    thrust::device_vector<unsigned int> points1ID, points2ID, map(n);
    upload(ids1, points1ID);
    thrust::device_vector<float> fallof;
    upload(tables_->codes, typeArray);
    upload(pointers, table);
    upload(ids2, points2ID);
    upload(fallofWeights, fallof);
    thrust::sequence(gpu::parallel, map.begin(), map.end());
    // Stable, so that of a first set's repeated id the point the search finds follows the set's
    // order alone.
    if (!ascending(ids1, false))
        thrust::stable_sort_by_key(gpu::parallel, points1ID.begin(), points1ID.end(), map.begin());
    launchOneDimensional(blendValues, m2, devicePointer(points1ID), devicePointer(points2ID), devicePointer(map),
                         devicePointer(typeArray), devicePointer(table), factor,
                         static_cast<unsigned short>(tables_->codes.size()), hasFallof, devicePointer(fallof), n, m2);
    return kernelLaunchSucceeded("blendValues");
}

unsigned long long PointBlend::blendBytes(const std::vector<unsigned int>& ids1, unsigned int count2,
                                          bool hasFallof, size_t arrays) {
    const unsigned long long n = ids1.size();
    // The codes and the two tables' addresses of each array, the ids of both sets, the map of the
    // first set's order (sorted with its ids when they do not ascend) and the fallof weights.
    return arrays * (sizeof(unsigned short) + 2 * sizeof(float*)) + 4 * n + 4ull * count2 +
           4 * n + (ascending(ids1, false) ? 0 : sortScratchBytes(n, 4, 4)) +
           (hasFallof ? 4ull * count2 : 0);
}

const float* PointBlend::blended(size_t array, std::vector<float>& scratch) {
    return tables_->buffers[2 * array].hostValues(scratch);
}
