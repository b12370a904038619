/*
 * A colour array backed by mayahost::ValueArray, which supplies storage and access; this class
 * adds conversions from and to rows of four floats taken as r, g, b, a.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MColor.h>
#include <mayahost/ValueArray.h>

// A growable array of colours.
class OPENMAYA_EXPORT MColorArray : public mayahost::ValueArray<MColor, MColorArray> {
public:
    MColorArray() = default;
    MColorArray(unsigned int initialSize, const MColor& initialValue = MColor())
        : ValueArray(initialSize, initialValue) {}
    MColorArray(const MColor source[], unsigned int count) : ValueArray(source, count) {}
    // Reads count rows of four floats; a null source leaves the array empty.
    MColorArray(const float source[][4], unsigned int count) {
        for (unsigned int i = 0; source && i < count; ++i)
            items_.emplace_back(source[i][0], source[i][1], source[i][2], source[i][3]);
    }

    using ValueArray::set;
    // The index comes first here, while the inherited set takes the value and then the index.
    MStatus set(unsigned int index, float r, float g, float b, float a = 1.0f) {
        return set(MColor(r, g, b, a), index);
    }
    MStatus get(float dest[][4]) const { return getRows(dest); }

private:
    friend struct mayahost::HostAccess;
    // Only the host, through HostAccess, can wrap a shared vector of colours this way.
    explicit MColorArray(std::shared_ptr<std::vector<MColor>> shared) : ValueArray(std::move(shared)) {}
};
