#include "common/vectorTables.h"

#include <gpu/launch.h>

#include <cmath>

#include "common/deviceLaunch.h"
#include "common/gpuServices.h"

namespace {

// values[c i + k] = vectors[3 i + k] as a float, k < components; *notFinite = 1 where one is
// not finite as a float.
__global__ void vectorsToFloats(const double* vectors, float* values, unsigned int components,
                                unsigned int count, int* notFinite) {
    const unsigned int i = twoDimensionalThreadIndex();
    if (i >= count) return;
    bool finite = true;
    for (unsigned int k = 0; k < components; ++k) {
        const float value = static_cast<float>(vectors[3ull * i + k]);
        finite = finite && fabsf(value) <= 3.40282347e38f;
        values[static_cast<unsigned long long>(components) * i + k] = value;
    }
    if (!finite) atomicExch(notFinite, 1);
}

// vectors[3 i + k] = values[c i + k], and 0 for z with 2 components; *notFinite = 1 where a
// value is NaN or infinite.
__global__ void floatsToVectors(const float* values, double* vectors, unsigned int components,
                                unsigned int count, int* notFinite) {
    const unsigned int i = twoDimensionalThreadIndex();
    if (i >= count) return;
    bool finite = true;
    for (unsigned int k = 0; k < 3; ++k) {
        const float value = k < components ? values[static_cast<unsigned long long>(components) * i + k] : 0.0f;
        finite = finite && fabsf(value) <= 3.40282347e38f;
        vectors[3ull * i + k] = value;
    }
    if (!finite) atomicExch(notFinite, 1);
}

}  // namespace

DeviceResult uploadVectorsAsFloats(const std::string& what, const double* vectors, unsigned int count,
                                   unsigned int components, DeviceTable<float>& table) {
    table = DeviceTable<float>(static_cast<size_t>(components) * count);
    if (count == 0) return true;
    thrust::device_vector<int> notFinite(1, 0);
#if defined(GPU_BACKEND_CUDA)
    const thrust::device_vector<double> staged(vectors, vectors + 3ull * count);
    const double* source = devicePointer(staged);
#else
    const double* source = vectors;
#endif
    launchTwoDimensional(vectorsToFloats, count, 256, source, table.get(), components, count, devicePointer(notFinite));
    if (!kernelLaunchSucceeded("vectorsToFloats")) return false;
    if (notFinite[0] == 0) return true;
    for (unsigned int i = 0; i < count; ++i)
        for (unsigned int k = 0; k < components; ++k)
            if (!(std::fabs(static_cast<float>(vectors[3ull * i + k])) <= 3.40282347e38f))
                return DeviceResult::failure(what + ": entry " + std::to_string(i) + " is not a finite float");
    return false;
}

bool copyTableToVectors(DeviceTable<float>& table, double* vectors, unsigned int count, unsigned int components,
                        bool* notFinite) {
    if (notFinite) *notFinite = false;
    if (count == 0) return true;
    thrust::device_vector<int> flag(1, 0);
#if defined(GPU_BACKEND_CUDA)
    thrust::device_vector<double> staged(3ull * count);
    launchTwoDimensional(floatsToVectors, count, 256, const_cast<const float*>(table.get()), devicePointer(staged),
                         components, count, devicePointer(flag));
    if (!kernelLaunchSucceeded("floatsToVectors")) return false;
    thrust::copy(staged.begin(), staged.end(), vectors);
#else
    launchTwoDimensional(floatsToVectors, count, 256, const_cast<const float*>(table.get()), vectors, components, count,
                         devicePointer(flag));
    if (!kernelLaunchSucceeded("floatsToVectors")) return false;
#endif
    if (notFinite) *notFinite = flag[0] != 0;
    return true;
}
