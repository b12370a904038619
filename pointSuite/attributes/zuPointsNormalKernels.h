#pragma once
// The device work of zuPointsNormal, for its compute: the flat normal of every triangle of the
// mesh.
#include <vector>

#include "common/deviceResult.h"

// faceNormals = the unit normal of each triangle of `corners` (calculateNormalVector in
// pointSuite/meshNormals.h), x, y, z per triangle. points: x, y, z per vertex; corners: three
// vertex ids per triangle, each below the vertex count. A failed launch prints
// "Error at <file>:<line>" on standard output and answers a failure without error.
DeviceResult computeFaceNormals(const std::vector<float>& points,
                                const std::vector<unsigned int>& corners,
                                std::vector<float>& faceNormals);
