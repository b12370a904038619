#pragma once
#include <maya/MTypes.h>
#include <maya/MArrayDataBuilder.h>
#include <maya/MDataHandle.h>

// Walks the elements of an array attribute's value, in logical index order.
class OPENMAYA_EXPORT MArrayDataHandle {
public:
    MArrayDataHandle() = default;

    MDataHandle inputValue(MStatus* status = nullptr);
    MDataHandle outputValue(MStatus* status = nullptr);
    MArrayDataHandle inputArrayValue(MStatus* status = nullptr);
    MArrayDataHandle outputArrayValue(MStatus* status = nullptr);
    MStatus next();
    unsigned int elementCount(MStatus* status = nullptr);
    unsigned int elementIndex(MStatus* status = nullptr);
    // Moves to the element of that logical index; fails, staying put, when there is none.
    MStatus jumpToElement(unsigned int index);
    // Moves to the element at that position, 0 to elementCount() - 1, in logical index order.
    MStatus jumpToArrayElement(unsigned int position);
    MStatus setClean();
    MStatus setAllClean();
    MArrayDataBuilder builder(MStatus* status = nullptr);
    MStatus set(const MArrayDataBuilder& builder);

private:
    friend class MDataBlock;
    friend struct mayahost::HostAccess;
    MArrayDataHandle(mayahost::Slot* slot, const mayahost::Attribute* attribute, mayahost::Node* node = nullptr)
        : slot_(slot), attribute_(attribute), node_(node) {}

    mayahost::Slot* current(MStatus* status);
    mayahost::Slot* slot_ = nullptr;
    const mayahost::Attribute* attribute_ = nullptr;
    mayahost::Node* node_ = nullptr;
    unsigned position_ = 0;
};
