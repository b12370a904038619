/*
 * Declares a growable array of MFloatPoint built on mayahost::ValueArray, which keeps the elements
 * in items_ and supplies the generic append, set and getRows. This class adds forms that take
 * loose coordinates, or rows of four floats or doubles, for construction, per-element edits and
 * bulk reads.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFloatPoint.h>
#include <mayahost/ValueArray.h>

// A growable array of single-precision points.
class OPENMAYA_EXPORT MFloatPointArray
    : public mayahost::ValueArray<MFloatPoint, MFloatPointArray> {
public:
    MFloatPointArray() = default;
    MFloatPointArray(unsigned int initialSize, const MFloatPoint& initialValue = MFloatPoint())
        : ValueArray(initialSize, initialValue) {}
    MFloatPointArray(const MFloatPoint source[], unsigned int count) : ValueArray(source, count) {}
    MFloatPointArray(const float source[][4], unsigned int count) { assign(source, count); }
    // The float and double row constructors both go through the private assign template.
    MFloatPointArray(const double source[][4], unsigned int count) { assign(source, count); }

    using ValueArray::append;
    // The using declaration above keeps the base append visible, since declaring this overload
    // would otherwise hide it. z defaults to 0 and w to 1, so append(1, 2) adds the point (1, 2,
    // 0, 1).
    MStatus append(float x, float y, float z = 0.0f, float w = 1.0f) {
        return append(MFloatPoint(x, y, z, w));
    }
    using ValueArray::set;
    // The arguments lead with the index, but the base set takes the value first and the index
    // second.
    MStatus set(unsigned int index, float x, float y, float z = 0.0f, float w = 1.0f) {
        return set(MFloatPoint(x, y, z, w), index);
    }
    // dest carries no length, so the caller must size it to the array's length before the call.
    MStatus get(float dest[][4]) const { return getRows(dest); }
    MStatus get(double dest[][4]) const { return getRows(dest); }

private:
    // Appends count rows in order; a null source or a count of 0 leaves the array empty. Each row
    // goes straight to emplace_back, so MFloatPoint must be constructible from a row of either
    // type.
    template <class Row>
    void assign(const Row* source, unsigned int count) {
        for (unsigned int i = 0; source && i < count; ++i) items_.emplace_back(source[i]);
    }
};
