#include "pointSuite/attributes/zuPointsNormalKernels.h"

#include "common/deviceArrays.h"
#include "common/gpuServices.h"
#include "pointSuite/meshNormals.h"

DeviceResult computeFaceNormals(const std::vector<float>& points,
                                const std::vector<unsigned int>& corners,
                                std::vector<float>& faceNormals) {
    const unsigned int triangleCount = static_cast<unsigned int>(corners.size() / 3);
    thrust::device_vector<float> devicePoints, deviceNormals(3ull * triangleCount);
    thrust::device_vector<unsigned int> deviceCorners;
    upload(points, devicePoints);
    upload(corners, deviceCorners);
    launchCalculateNormalVector(devicePointer(devicePoints), devicePointer(deviceCorners),
                                devicePointer(deviceNormals), triangleCount);
    CUDA_CALL_CHECK(cudaGetLastError());
    download(deviceNormals, faceNormals);
    return true;
}
