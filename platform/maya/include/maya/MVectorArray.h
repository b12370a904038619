/*
 * Stores MVector values in the shared value-array storage and converts to and from rows of three
 * doubles or floats, building each vector from a row and writing each back through MVector's get.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <mayahost/ValueArray.h>

// A growable array of double-precision vectors.
class OPENMAYA_EXPORT MVectorArray : public mayahost::ValueArray<MVector, MVectorArray> {
public:
    MVectorArray() = default;
    MVectorArray(unsigned int initialSize, const MVector& initialValue = MVector())
        : ValueArray(initialSize, initialValue) {}
    MVectorArray(const MVector source[], unsigned int count) : ValueArray(source, count) {}
    MVectorArray(const double source[][3], unsigned int count) { assign(source, count); }
    MVectorArray(const float source[][3], unsigned int count) { assign(source, count); }

    using ValueArray::set;
    // Fails like the inherited set when index is not below length(); the array is never grown
    // here.
    MStatus set(const double element[3], unsigned int index) {
        return set(MVector(element), index);
    }
    MStatus set(const float element[3], unsigned int index) { return set(MVector(element), index); }
    MStatus get(double dest[][3]) const { return getRows(dest); }
    MStatus get(float dest[][3]) const { return getRows(dest); }

private:
    friend struct mayahost::HostAccess;
    explicit MVectorArray(std::shared_ptr<std::vector<MVector>> shared) : ValueArray(std::move(shared)) {}

    // Builds one MVector from each row; a null source leaves the array empty.
    template <class Row>
    void assign(const Row* source, unsigned int count) {
        for (unsigned int i = 0; source && i < count; ++i) items_.emplace_back(source[i]);
    }
};
