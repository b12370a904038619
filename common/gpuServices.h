#pragma once
// Services every node's device side shares, for .cu files: the launch grid, the device-memory
// check, and the reporting of failed launches and runtime calls. The checks that show messages
// are the compute's (common/deviceMemory.h).
#include <gpu/launch.h>
#include <gpu/runtime.h>

#include <cstdio>

#include "common/deviceResult.h"
#include "common/gpuMemory.h"

// The two-dimensional launch grid for n items in blocks of b threads: blocks = ceil(n / b),
// x = ceil(sqrt(blocks)), y = ceil(n / (x * b)), z = 1. A kernel's index is
// (blockIdx.y * gridDim.x + blockIdx.x) * blockDim.x + threadIdx.x, guarded by i < n.
// For n = 0 there is no valid grid: callers launch nothing.
dim3 gridForCount(unsigned int n, unsigned int b);

// The one-dimensional launch grid: n / 64 + 1 blocks of 64 threads (a spare block also when n
// is a multiple of 64).
dim3 gridForCountOneDimensional(unsigned int n);

// gpuMemoryCheck(bytes); when the bytes do not fit, a failure with the error messageWhenShort.
DeviceResult checkDeviceMemory(unsigned long long bytes, const char* messageWhenShort);

// After a launch: on an error, writes "Failed to launch <kernel> kernel, error code: <text>"
// and a line end to standard output and answers false.
bool kernelLaunchSucceeded(const char* kernelName);

// After a launch: on an error, writes the runtime's text to standard error and answers a launch
// failure with the error "Failed to launch <kernel> kernel".
DeviceResult launchResult(const char* kernelName);

// A runtime or cuRAND call in device work (both answer 0 for success): on failure prints
// "Error at <source>:<line>\n" on standard output and returns false (a failure already written,
// for functions that answer bool or DeviceResult); device buffers are released by their
// destructors.
#define CUDA_CALL_CHECK(call)                                             \
    do {                                                                  \
        if (static_cast<int>(call) != 0) {                                \
            std::printf("Error at %s:%d\n", __FILE__, __LINE__);          \
            return false;                                                 \
        }                                                                 \
    } while (0)

// Marks the triangles of the listed faces: for each i < numId, triangle_state[t] = true for t
// from triangles_in_faces[facesID[i] - 1] (0 for face 0) up to triangles_in_faces[facesID[i]].
__global__ void setTriangleState(bool* triangle_state, const unsigned int* facesID,
                                 const unsigned int* triangles_in_faces, unsigned int numId);
