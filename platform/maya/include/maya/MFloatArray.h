/*
 * A float array backed by mayahost::ValueArray, which supplies storage and access; this class adds
 * only constructors.
 */
#pragma once
#include <maya/MTypes.h>
#include <mayahost/ValueArray.h>

// A growable array of floats.
class OPENMAYA_EXPORT MFloatArray : public mayahost::ValueArray<float, MFloatArray> {
public:
    MFloatArray() = default;
    MFloatArray(unsigned int initialSize, float initialValue = 0.0f)
        : ValueArray(initialSize, initialValue) {}
    MFloatArray(const float source[], unsigned int count) : ValueArray(source, count) {}

private:
    friend struct mayahost::HostAccess;
    // Only the host, through HostAccess, can wrap a shared vector this way.
    explicit MFloatArray(std::shared_ptr<std::vector<float>> shared) : ValueArray(std::move(shared)) {}
};
