#include "pointSuite/attributes/zuPointsTransformKernels.h"

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/attributes/attributeKernels.h"

__global__ void transformPoints(float* points, const float* matrix, bool translate,
                                unsigned int samplesCount) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    float* p = points + 3ull * i;
    const float x = p[0], y = p[1], z = p[2];
    float tx = (matrix[0] * x + matrix[1] * y) + matrix[2] * z;
    float ty = (matrix[4] * x + matrix[5] * y) + matrix[6] * z;
    float tz = (matrix[8] * x + matrix[9] * y) + matrix[10] * z;
    if (translate) tx += matrix[3], ty += matrix[7], tz += matrix[11];
    const float w = matrix[15] + (matrix[14] + (matrix[12] + matrix[13]));
    p[0] = tx / w, p[1] = ty / w, p[2] = tz / w;
}

DeviceResult transformVectors(const std::string& what, const double* vectors, unsigned int count,
                              const float matrix[16], bool translate, double* transformed, bool& notFinite) {
    DeviceTable<float> buffer;
    const DeviceResult uploaded = uploadVectorsAsFloats(what, vectors, count, 3, buffer);
    if (!uploaded) return uploaded;
    const thrust::device_vector<float> deviceMatrix(matrix, matrix + 16);
    launchOneDimensional(transformPoints, count, buffer.get(), devicePointer(deviceMatrix), translate, count);
    const DeviceResult launched = launchResult("transformPoints");
    if (!launched) return launched;
    return copyTableToVectors(buffer, transformed, count, 3, &notFinite);
}
