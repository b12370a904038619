#pragma once
// The device side of zuPointsUV, in plain types for its compute.
#include <vector>

// The texture coordinates of `count` points with computeSampleUV (attributeKernels.h), from
// meshUV (the corner UVs of every triangle), triID (each point's triangle, each below the
// triangle count) and weights (each point's (u, v) weights), which it takes over. The UVs go
// to `uvs` as vectors (x, y, z doubles in turn, z 0; room for 3 * count doubles). False when
// the launch or the copy back failed (written on standard output).
bool computeSampleUVs(std::vector<float>&& meshUV, std::vector<unsigned int>&& triID,
                      std::vector<float>&& weights, unsigned int count, double* uvs);
