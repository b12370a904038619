#pragma once
// The device side of zuPointsContainer, for its compute: plain types only.
#include <string>
#include <vector>

#include "common/deviceResult.h"

// weights[i] = the container weight (containerWeight) of point i of the `count` positions (x, y,
// z doubles in turn, as floats), taken into the container's local space by `matrix` (the inverse
// world matrix, column by column: matrix[4c + r]); 0 outside. A failure with
// uploadVectorsAsFloats' error (led by `what`) for a position that is not finite as a float, or
// a launch failure.
DeviceResult computeContainerWeights(const std::string& what, const double* positions,
                                     unsigned int count, const float matrix[16],
                                     unsigned short containerType, float fallof,
                                     std::vector<float>& weights);
