/*
 * A function set for attributes measured in a unit. The create overload taking a Type and a double
 * makes an angle, distance or time attribute. The MTime overload makes a time attribute with that
 * default. unitType reports which measure an attribute uses, and setDefault, setMin and setMax
 * adjust it afterwards, with a double or, for the default, an MTime.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnAttribute.h>
#include <maya/MTime.h>

// Attributes measured in a unit: time (held in seconds), angles and distances.
class OPENMAYA_EXPORT MFnUnitAttribute : public MFnAttribute {
public:
    // kAngle, kDistance and kTime are the measures; kInvalid and kLast sit at the two ends of the
    // enum.
    enum Type { kInvalid, kAngle, kDistance, kTime, kLast };

    MFnUnitAttribute() = default;
    MFnUnitAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kUnitAttribute; }

    MObject create(const MString& fullName, const MString& briefName, Type unitType,
                   double defaultValue = 0.0, MStatus* status = nullptr);
    MObject create(const MString& fullName, const MString& briefName, const MTime& defaultValue,
                   MStatus* status = nullptr);
    Type unitType(MStatus* status = nullptr) const;
    MStatus setDefault(double value);
    MStatus setDefault(const MTime& value);
    MStatus setMin(double value);
    MStatus setMax(double value);

    MAYAHOST_FUNCTION_SET(MFnUnitAttribute);
};
