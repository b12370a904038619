#include "pointSuite/sets/zuPointsContainerKernels.h"

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/sets/setFunctions.h"
#include "pointSuite/sets/setKernels.h"

__global__ void computePointInclusion(const float* points, float* contained, const float* matrix,
                                      unsigned short containerType, float fallof,
                                      unsigned int samplesCount) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    const float* p = points + 3ull * i;
    const float x = p[0], y = p[1], z = p[2];
    const float* m = matrix;
    const float w = m[12] + m[13] + m[14] + m[15];
    const float lx = (m[0] * x + m[1] * y + m[2] * z + m[3]) / w;
    const float ly = (m[4] * x + m[5] * y + m[6] * z + m[7]) / w;
    const float lz = (m[8] * x + m[9] * y + m[10] * z + m[11]) / w;
    const float weight = containerWeight(lx, ly, lz, containerType, fallof);
    if (weight != 0.0f) contained[i] = weight;
}

DeviceResult computeContainerWeights(const std::string& what, const double* positions, unsigned int count,
                                     const float matrix[16], unsigned short containerType, float fallof,
                                     std::vector<float>& weights) {
    DeviceTable<float> points;
    const DeviceResult uploaded = uploadVectorsAsFloats(what, positions, count, 3, points);
    if (!uploaded) return uploaded;
    thrust::device_vector<float> contained(count, 0.0f);
    const thrust::device_vector<float> localMatrix(matrix, matrix + 16);
    launchOneDimensional(computePointInclusion, count, points.get(), devicePointer(contained),
                         devicePointer(localMatrix), containerType, fallof, count);
    const DeviceResult launched = launchResult("computePointInclusion");
    if (!launched) return launched;
    download(contained, weights);
    return true;
}
