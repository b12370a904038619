/*
 * A function set for string data objects. Attach it to existing data through the constructor or
 * setObject, or make new data with create, either empty or holding a given text. Then read the
 * text with string and replace it with set.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnData.h>
#include <maya/MString.h>

class OPENMAYA_EXPORT MFnStringData : public MFnData {
public:
    MFnStringData() = default;
    MFnStringData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kStringData; }
    MStatus setObject(const MObject& object) override;

    MObject create(MStatus* status = nullptr);
    MObject create(const MString& value, MStatus* status = nullptr);
    MString string(MStatus* status = nullptr) const;
    MStatus set(const MString& value);

    MAYAHOST_FUNCTION_SET(MFnStringData);
};
