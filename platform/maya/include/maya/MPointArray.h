/*
 * A growable array of MPoint built on ValueArray, adding ways to work with rows of four doubles or
 * floats. The row constructors copy count rows through assign, and a null source leaves the array
 * empty. The extra append and set overloads take components, with z defaulting to 0 and w to 1, or
 * a 4-element row. They build an MPoint and call the ValueArray versions.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MPoint.h>
#include <mayahost/ValueArray.h>

// A growable array of double-precision points.
class OPENMAYA_EXPORT MPointArray : public mayahost::ValueArray<MPoint, MPointArray> {
public:
    MPointArray() = default;
    MPointArray(unsigned int initialSize, const MPoint& initialValue = MPoint())
        : ValueArray(initialSize, initialValue) {}
    MPointArray(const MPoint source[], unsigned int count) : ValueArray(source, count) {}
    MPointArray(const double source[][4], unsigned int count) { assign(source, count); }
    MPointArray(const float source[][4], unsigned int count) { assign(source, count); }

    using ValueArray::append;
    MStatus append(double x, double y, double z = 0.0, double w = 1.0) {
        return append(MPoint(x, y, z, w));
    }
    using ValueArray::set;
    MStatus set(unsigned int index, double x, double y, double z = 0.0, double w = 1.0) {
        // The index comes first here, but the base set takes the point first and the index last.
        return set(MPoint(x, y, z, w), index);
    }
    MStatus set(const double element[4], unsigned int index) { return set(MPoint(element), index); }
    MStatus set(const float element[4], unsigned int index) { return set(MPoint(element), index); }
    MStatus get(double dest[][4]) const { return getRows(dest); }
    MStatus get(float dest[][4]) const { return getRows(dest); }

private:
    friend struct mayahost::HostAccess;
    explicit MPointArray(std::shared_ptr<std::vector<MPoint>> shared) : ValueArray(std::move(shared)) {}

    template <class Row>
    void assign(const Row* source, unsigned int count) {
        // Each row goes through MPoint's array constructor, so its fourth entry becomes w; with a
        // null source count is ignored.
        for (unsigned int i = 0; source && i < count; ++i) items_.emplace_back(source[i]);
    }
};
