/*
 * Stores unsigned integers in the shared value-array storage; the sized constructor fills new
 * elements with zero unless given another value, and only the host can wrap storage it shares.
 */
#pragma once
#include <maya/MTypes.h>
#include <mayahost/ValueArray.h>

// A growable array of unsigned integers.
class OPENMAYA_EXPORT MUintArray : public mayahost::ValueArray<unsigned int, MUintArray> {
public:
    MUintArray() = default;
    MUintArray(unsigned int initialSize, unsigned int initialValue = 0)
        : ValueArray(initialSize, initialValue) {}
    MUintArray(const unsigned int source[], unsigned int count) : ValueArray(source, count) {}

private:
    friend struct mayahost::HostAccess;
    explicit MUintArray(std::shared_ptr<std::vector<unsigned int>> shared) : ValueArray(std::move(shared)) {}
};
