/*
 * Declares a growable array of MFloatVector on mayahost::ValueArray, adding construction from rows
 * of three floats, a set that takes a float[3], and a bulk read into rows.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFloatVector.h>
#include <mayahost/ValueArray.h>

// A growable array of single-precision vectors.
class OPENMAYA_EXPORT MFloatVectorArray
    : public mayahost::ValueArray<MFloatVector, MFloatVectorArray> {
public:
    MFloatVectorArray() = default;
    MFloatVectorArray(unsigned int initialSize, const MFloatVector& initialValue = MFloatVector())
        : ValueArray(initialSize, initialValue) {}
    MFloatVectorArray(const MFloatVector source[], unsigned int count)
        : ValueArray(source, count) {}
    // Copies count rows in order into items_; a null source or a count of 0 gives an empty array.
    MFloatVectorArray(const float source[][3], unsigned int count) {
        for (unsigned int i = 0; source && i < count; ++i) items_.emplace_back(source[i]);
    }

    using ValueArray::set;
    // Builds an MFloatVector from the three floats and hands it to the base set, which takes the
    // value first and the index second.
    MStatus set(const float element[3], unsigned int index) {
        return set(MFloatVector(element), index);
    }
    // dest has no length, so the caller sizes it to the array's length.
    MStatus get(float dest[][3]) const { return getRows(dest); }
};
