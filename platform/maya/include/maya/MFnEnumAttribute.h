/*
 * Declares the function set for enum attributes, whose values are shorts, each named by a field.
 * addField pairs names with indices, fieldName and fieldIndex translate between the two, and
 * setDefault accepts either form.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnAttribute.h>

class OPENMAYA_EXPORT MFnEnumAttribute : public MFnAttribute {
public:
    MFnEnumAttribute() = default;
    MFnEnumAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kEnumAttribute; }

    /* The default is given as a field index, 0 unless stated. */
    MObject create(const MString& fullName, const MString& briefName, short defaultValue = 0,
                   MStatus* status = nullptr);
    MStatus addField(const MString& fieldName, short index);
    MString fieldName(short index, MStatus* status = nullptr) const;
    short fieldIndex(const MString& fieldName, MStatus* status = nullptr) const;
    MStatus setDefault(short index);
    MStatus setDefault(const MString& fieldName);
    /* Each getter writes its result through the reference and returns the status separately. */
    MStatus getMin(short& value) const;
    MStatus getMax(short& value) const;

    MAYAHOST_FUNCTION_SET(MFnEnumAttribute);
};
