/*
 * A double array backed by mayahost::ValueArray, which supplies storage and access; this class
 * adds only constructors.
 */
#pragma once
#include <maya/MTypes.h>
#include <mayahost/ValueArray.h>

// A growable array of doubles.
class OPENMAYA_EXPORT MDoubleArray : public mayahost::ValueArray<double, MDoubleArray> {
public:
    MDoubleArray() = default;
    MDoubleArray(unsigned int initialSize, double initialValue = 0.0)
        : ValueArray(initialSize, initialValue) {}
    MDoubleArray(const double source[], unsigned int count) : ValueArray(source, count) {}

private:
    friend struct mayahost::HostAccess;
    // Only the host, through HostAccess, can wrap a shared vector this way.
    explicit MDoubleArray(std::shared_ptr<std::vector<double>> shared) : ValueArray(std::move(shared)) {}
};
