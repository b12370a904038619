/*
 * A growable int array built on ValueArray. It can be sized with a fill value or filled from a C
 * array of count ints. The private constructor lets only HostAccess wrap an existing shared
 * vector.
 */
#pragma once
#include <maya/MTypes.h>
#include <mayahost/ValueArray.h>

// A growable array of integers.
class OPENMAYA_EXPORT MIntArray : public mayahost::ValueArray<int, MIntArray> {
public:
    MIntArray() = default;
    MIntArray(unsigned int initialSize, int initialValue = 0)
        : ValueArray(initialSize, initialValue) {}
    MIntArray(const int source[], unsigned int count) : ValueArray(source, count) {}

private:
    friend struct mayahost::HostAccess;
    explicit MIntArray(std::shared_ptr<std::vector<int>> shared) : ValueArray(std::move(shared)) {}
};
