#pragma once
// The device side of zuPointsTransform, in plain types for its compute.
#include <string>

#include "common/deviceResult.h"

// Transforms `count` vectors (x, y, z doubles in turn) in single precision with transformPoints
// (attributeKernels.h): `matrix` is its 16 floats, the host matrix transposed, and `translate`
// adds the translation. The results go to `transformed` (room for 3 * count doubles) and
// notFinite tells whether one came out NaN or infinite. A coordinate beyond the float range is
// refused before the launch: a failure with the error what + ": entry <i> is not a finite
// float". A failed launch is a launch failure with the error "Failed to launch transformPoints
// kernel"; a failed copy back answers false (written on standard output).
DeviceResult transformVectors(const std::string& what, const double* vectors, unsigned int count,
                              const float matrix[16], bool translate, double* transformed, bool& notFinite);
