/*
 * Stores MString values in the shared value-array storage, adding constructors from MString and
 * C-string arrays and one that only the host can use to share its storage.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MString.h>
#include <mayahost/ValueArray.h>

// A growable array of strings.
class OPENMAYA_EXPORT MStringArray : public mayahost::ValueArray<MString, MStringArray> {
public:
    MStringArray() = default;
    MStringArray(unsigned int initialSize, const MString& initialValue)
        : ValueArray(initialSize, initialValue) {}
    MStringArray(const MString source[], unsigned int count) : ValueArray(source, count) {}
    MStringArray(const char* source[], unsigned int count) {
        // A null source yields an empty array; each pointer becomes an MString, so a null entry
        // gives an empty string.
        for (unsigned int i = 0; source && i < count; ++i) items_.emplace_back(source[i]);
    }

private:
    friend struct mayahost::HostAccess;
    explicit MStringArray(std::shared_ptr<std::vector<MString>> shared) : ValueArray(std::move(shared)) {}
};
