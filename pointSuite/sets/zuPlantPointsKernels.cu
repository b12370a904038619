#include "pointSuite/sets/zuPlantPointsKernels.h"

#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/meshNormals.h"
#include "pointSuite/sets/setFunctions.h"
#include "pointSuite/sets/setKernels.h"

namespace {

__device__ inline Float3 float3At(const float* values, unsigned long long index) {
    return {values[3 * index], values[3 * index + 1], values[3 * index + 2]};
}

}  // namespace

__global__ void computeSamplesOnMesh(float* position, const unsigned int* samplesTriID, const float* normal,
                                     const float* uvs, const unsigned int* triIds, float* rgb,
                                     float* upVector, const float* meshPoints, const float* intersection,
                                     const float* distanceToEdge, unsigned int numSamples) {
    const unsigned int i = twoDimensionalThreadIndex();
    if (i >= numSamples) return;
    const unsigned long long t = samplesTriID[i];
    const Float3 corners[3] = {float3At(meshPoints, triIds[3 * t]), float3At(meshPoints, triIds[3 * t + 1]),
                               float3At(meshPoints, triIds[3 * t + 2])};
    const float u = uvs[2ull * i], v = uvs[2ull * i + 1];
    const Float3 a = corners[0], b = corners[1], c = corners[2];
    const Float3 p = {((a.x - u * a.x) - v * a.x) + u * b.x + v * c.x,
                      ((a.y - u * a.y) - v * a.y) + u * b.y + v * c.y,
                      ((a.z - u * a.z) - v * a.z) + u * b.z + v * c.z};
    float* out = position + 3ull * i;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;

    const Float3 axis = (-1.0f) * float3At(normal, t);
    const float* distances = distanceToEdge + 3ull * i;
    const Float3 e = edgeDirection(p, corners, intersection + 3ull * i, distances, chooseEdge(distances));
    float* channels = rgb + 3ull * i;
    float rx = channels[0];
    const float ry = channels[1], rz = channels[2];
    Float3 edgeAim = e;
    if (rx < 0.0f) {
        rx = -rx;
        edgeAim = (-1.0f) * e;
    }
    const float turn = static_cast<float>(static_cast<double>(ry) * 6.28318530718);
    const Float3 aim = rotateAbout(axis, turn, rx * edgeAim + (1.0f - rx) * axis);
    const Float3 up = rotateAbout(axis, turn, cross(axis, e));
    const float roll = static_cast<float>(static_cast<double>(rz) * 6.28318530718);
    const Float3 rolledUp = rotateAbout(aim, roll, up);
    channels[0] = -aim.x, channels[1] = -aim.y, channels[2] = -aim.z;
    float* upOut = upVector + 3ull * i;
    upOut[0] = rolledUp.x, upOut[1] = rolledUp.y, upOut[2] = rolledUp.z;
}

struct PlantedPoints::Tables {
    unsigned int count = 0;
    // rgb arrives as "rotationRGB" and leaves as the aim direction.
    DeviceTable<float> uvs, rgb, intersection, distanceToEdge, position, upVector;
    DeviceTable<unsigned int> samplesTriID;
};

PlantedPoints::PlantedPoints() : tables_(new Tables) {}

PlantedPoints::~PlantedPoints() = default;

DeviceResult PlantedPoints::plant(const CarriedVectors (&carried)[4], std::vector<unsigned int>&& triID,
                                  const std::vector<float>& hostPoints,
                                  const std::vector<unsigned int>& hostCorners) {
    Tables& t = *tables_;
    const unsigned int n = static_cast<unsigned int>(triID.size());
    const unsigned int triangleCount = static_cast<unsigned int>(hostCorners.size() / 3);
    t.count = n;
    DeviceTable<float>* tables[] = {&t.uvs, &t.rgb, &t.intersection, &t.distanceToEdge};
    for (int k = 0; k < 4; ++k) {
        DeviceResult uploaded =
            uploadVectorsAsFloats(carried[k].what, carried[k].vectors, n, k == 0 ? 2 : 3, *tables[k]);
        if (!uploaded) return uploaded;
    }
    t.samplesTriID = DeviceTable<unsigned int>(std::move(triID));
    t.position = DeviceTable<float>(3ull * n);
    t.upVector = DeviceTable<float>(3ull * n);
    thrust::device_vector<float> meshPoints, normal(3ull * triangleCount);
    thrust::device_vector<unsigned int> corners;
    upload(hostPoints, meshPoints);
    upload(hostCorners, corners);
    launchCalculateNormalVector(devicePointer(meshPoints), devicePointer(corners), devicePointer(normal),
                                triangleCount);
    CUDA_CALL_CHECK(cudaGetLastError());
    launchTwoDimensional(computeSamplesOnMesh, n, 64, t.position.get(), t.samplesTriID.get(), devicePointer(normal),
                         t.uvs.get(), devicePointer(corners), t.rgb.get(), t.upVector.get(), devicePointer(meshPoints),
                         t.intersection.get(), t.distanceToEdge.get(), n);
    CUDA_CALL_CHECK(cudaGetLastError());
    return true;
}

bool PlantedPoints::copyTo(PlantedArray array, double* vectors, bool* notFinite) {
    Tables& t = *tables_;
    DeviceTable<float>& table = array == PlantedArray::position       ? t.position
                                : array == PlantedArray::aimDirection ? t.rgb
                                                                      : t.upVector;
    return copyTableToVectors(table, vectors, t.count, 3, notFinite);
}
