#pragma once
// zuNoise's device work: the displacement of every point by the three noises.
#include <vector>

#include "common/deviceResult.h"

struct NoiseGenerator;

// A row-vector affine transform: p' = p M (the fourth column is not used).
struct AffineMatrix {
    double m[4][3];
};

// Moves each point of `points` (x, y, z doubles in turn) in place: into the deform space by
// toSpace, there y by the noise of generators[0] at (x, z), then x by generators[1]'s at (y, z),
// then z by generators[2]'s at (x, y), each with the coordinates already moved, and back by
// fromSpace. The generators' tables must be built (prepareNoiseTables). When the kernel cannot
// be launched, answers the launch failure "Failed to launch displaceByNoise kernel" and `points`
// holds nothing of use. Exceptions of device allocations pass through.
DeviceResult displacePointsByNoise(std::vector<double>& points, const NoiseGenerator* generators,
                                   const AffineMatrix& toSpace, const AffineMatrix& fromSpace);
