#pragma once
// Vector arrays, as a point set holds them (x, y, z doubles in turn), to and from device tables
// of floats, for .cu files. The conversions run as kernels: on the cpu backend they read and
// write the arrays' own storage on the device layer's threads, with no copy besides; on the cuda
// backend the doubles travel to and from the device.
#include <string>

#include "common/deviceArrays.h"
#include "common/deviceResult.h"

// The first `components` (2 or 3) coordinates of each of the `count` vectors as floats. When one
// is not finite as a float (NaN, infinite or beyond the float range), a failure with the error
// what + ": entry <i> is not a finite float" (the first such entry).
DeviceResult uploadVectorsAsFloats(const std::string& what, const double* vectors, unsigned int count,
                                   unsigned int components, DeviceTable<float>& table);

// Writes the first `count` vectors of the table, `components` floats each (with 2, z is 0), into
// `vectors` (room for 3 * count doubles). With notFinite, sets it to whether a component came
// out NaN or infinite. False when the conversion could not be launched.
bool copyTableToVectors(DeviceTable<float>& table, double* vectors, unsigned int count,
                        unsigned int components = 3, bool* notFinite = nullptr);
