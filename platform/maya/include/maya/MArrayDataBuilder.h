/*
 * Declares the builder that MArrayDataHandle, as a friend, reads when it stores elements. Elements
 * are held in maps keyed by logical index, so they stay sorted by index and each index has at most
 * one slot.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MDataHandle.h>

#include <map>
#include <memory>

class MDataBlock;

// Builds the elements of an array attribute's value; MArrayDataHandle::set stores them.
class OPENMAYA_EXPORT MArrayDataBuilder {
public:
    MArrayDataBuilder() = default;
    MArrayDataBuilder(const MObject& attribute, unsigned int numElements, MStatus* status = nullptr);
    MArrayDataBuilder(MDataBlock* block, const MObject& attribute, unsigned int numElements,
                      MStatus* status = nullptr);

    MDataHandle addElement(unsigned int index, MStatus* status = nullptr);
    MDataHandle addLast(MStatus* status = nullptr);
    MStatus removeElement(unsigned int index);
    unsigned int elementCount(MStatus* status = nullptr) const;
    MStatus growArray(unsigned int amount);

private:
    friend class MArrayDataHandle;
    const mayahost::Attribute* attribute_ = nullptr;
    // A shared pointer, so copies of a builder refer to the same element map.
    std::shared_ptr<std::map<unsigned, mayahost::Slot>> own_;
    std::map<unsigned, mayahost::Slot>* target_ = nullptr;
};
