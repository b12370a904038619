/*
 * Declares the function set shared by every attribute kind: its long and short names, its parent,
 * and paired query and set methods for each flag. Subclass creators pass a new mayahost::Attribute
 * to adopt, and the protected attribute() hands that definition back to them as a raw pointer.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MString.h>

namespace mayahost {
// Only a forward declaration is needed, since this header uses the type only through a pointer and
// a shared_ptr.
class Attribute;
}

// Flags and names common to every kind of attribute.
class OPENMAYA_EXPORT MFnAttribute : public MFnBase {
public:
    enum DisconnectBehavior { kDelete, kReset, kNothing };

    MFnAttribute() = default;
    MFnAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kAttribute; }

    MString name() const;
    MString shortName() const;
    MObject parent(MStatus* status = nullptr) const;

    // Each flag query returns a plain bool with no status; the matching setter further down
    // reports failure through MStatus.
    bool isReadable() const;
    bool isWritable() const;
    bool isConnectable() const;
    bool isStorable() const;
    bool isCached() const;
    bool isArray() const;
    bool indexMatters() const;
    bool isKeyable() const;
    bool isHidden() const;
    bool usesArrayDataBuilder() const;

    MStatus setReadable(bool state);
    MStatus setWritable(bool state);
    MStatus setConnectable(bool state);
    MStatus setStorable(bool state);
    MStatus setCached(bool state);
    MStatus setArray(bool state);
    MStatus setIndexMatters(bool state);
    MStatus setKeyable(bool state);
    MStatus setHidden(bool state);
    // setChannelBox, setInternal, setDisconnectBehavior and setNiceNameOverride have no matching
    // query in this class.
    MStatus setChannelBox(bool state);
    MStatus setUsesArrayDataBuilder(bool state);
    MStatus setInternal(bool state);
    MStatus setDisconnectBehavior(DisconnectBehavior behavior);
    MStatus setNiceNameOverride(const MString& name);

protected:
    // A raw pointer, so the caller holds no share of ownership through it.
    mayahost::Attribute* attribute() const;
    // Wraps a new definition in an MObject and points the function set at it.
    MObject adopt(const std::shared_ptr<mayahost::Attribute>& attribute, MStatus* status);

    // Leaves copy, assignment and address-of private and undefined.
    MAYAHOST_FUNCTION_SET(MFnAttribute);
};
