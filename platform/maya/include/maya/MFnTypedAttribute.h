/*
 * A function set that builds and inspects typed attributes. create takes the long and short names,
 * the MFnData::Type every value must have, and an optional default data object. attrType reports
 * that type later, and setDefault and getDefault exchange the default as a data object rather than
 * a plain value.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>

// An attribute whose value is a data object (point sets, vector arrays, meshes, strings).
class OPENMAYA_EXPORT MFnTypedAttribute : public MFnAttribute {
public:
    MFnTypedAttribute() = default;
    MFnTypedAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kTypedAttribute; }

    MObject create(const MString& fullName, const MString& briefName, MFnData::Type type,
                   const MObject& defaultData = MObject::kNullObj, MStatus* status = nullptr);
    MFnData::Type attrType(MStatus* status = nullptr) const;
    MStatus setDefault(const MObject& defaultData);
    MStatus getDefault(MObject& defaultData) const;

    MAYAHOST_FUNCTION_SET(MFnTypedAttribute);
};
