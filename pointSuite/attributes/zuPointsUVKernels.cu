#include "pointSuite/attributes/zuPointsUVKernels.h"

#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/attributes/attributeKernels.h"

__global__ void computeSampleUV(const float* meshUV, const unsigned int* samplesTriID,
                                float* sampleUV, unsigned int samplesCount) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    const float* corners = meshUV + 6ull * samplesTriID[i];
    const float u = sampleUV[2ull * i], v = sampleUV[2ull * i + 1];
    sampleUV[2ull * i] =
        corners[0] - u * corners[0] - v * corners[0] + u * corners[2] + v * corners[4];
    sampleUV[2ull * i + 1] =
        corners[1] - u * corners[1] - v * corners[1] + u * corners[3] + v * corners[5];
}

bool computeSampleUVs(std::vector<float>&& meshUV, std::vector<unsigned int>&& triID,
                      std::vector<float>&& weights, unsigned int count, double* uvs) {
    DeviceTable<float> cornerUV(std::move(meshUV)), sampleUV(std::move(weights));
    DeviceTable<unsigned int> samplesTriID(std::move(triID));
    launchOneDimensional(computeSampleUV, count, const_cast<const float*>(cornerUV.get()),
                         const_cast<const unsigned int*>(samplesTriID.get()), sampleUV.get(), count);
    if (!kernelLaunchSucceeded("computeSampleUV")) return false;
    return copyTableToVectors(sampleUV, uvs, count, 2);
}
