#include "pointSuite/noise/zuNoiseKernels.h"

#include <thrust/device_vector.h>

#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "pointSuite/noise/noiseEvaluation.h"
#include "pointSuite/noise/noiseGenerator.h"

namespace {

__host__ __device__ inline void transformPoint(const AffineMatrix& a, double p[3]) {
    const double x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c) p[c] = x * a.m[0][c] + y * a.m[1][c] + z * a.m[2][c] + a.m[3][c];
}

// The noise of a generator at a pair of coordinates: scaled by its frequency, then summed.
__host__ __device__ inline float noiseAt(const NoiseGenerator& g, float u, float v) {
    return evaluateFractalNoise2(g, u * g.freq, v * g.freq);
}

// Each point into the deform space, moved along y, x and z by their noises, and back.
// generators holds Ny, Nx and Nz in that order.
__global__ void displaceByNoise(double* points, unsigned int count,
                                const NoiseGenerator* generators, AffineMatrix toSpace,
                                AffineMatrix fromSpace) {
    const unsigned int i = twoDimensionalThreadIndex();
    if (i >= count) return;
    double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    transformPoint(toSpace, p);
    p[1] += noiseAt(generators[0], float(p[0]), float(p[2]));
    p[0] += noiseAt(generators[1], float(p[1]), float(p[2]));
    p[2] += noiseAt(generators[2], float(p[0]), float(p[1]));
    transformPoint(fromSpace, p);
    for (int c = 0; c < 3; ++c) points[3 * i + c] = p[c];
}

}  // namespace

DeviceResult displacePointsByNoise(std::vector<double>& points, const NoiseGenerator* generators,
                                   const AffineMatrix& toSpace, const AffineMatrix& fromSpace) {
    const unsigned int count = unsigned(points.size() / 3);
    DeviceTable<double> devicePoints(std::move(points));
    thrust::device_vector<NoiseGenerator> deviceGenerators(generators, generators + 3);
    launchTwoDimensional(displaceByNoise, count, 128, devicePoints.get(), count,
                         devicePointer(deviceGenerators), toSpace, fromSpace);
    const DeviceResult launched = launchResult("displaceByNoise");
    if (!launched) return launched;
    // On the cuda backend the values come down into `moved`; on the cpu backend the kernel
    // worked on the table's own values, which are copied out once.
    std::vector<double> moved;
    const double* values = devicePoints.hostValues(moved);
    if (values == moved.data())
        points.swap(moved);
    else
        points.assign(values, values + devicePoints.size());
    return true;
}
