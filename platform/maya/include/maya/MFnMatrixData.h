/*
 * Declares the function set for matrix data values: create makes a matrix data object, with or
 * without an initial value; matrix reads the value back and set replaces it.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnData.h>
#include <maya/MMatrix.h>

class OPENMAYA_EXPORT MFnMatrixData : public MFnData {
public:
    MFnMatrixData() = default;
    MFnMatrixData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixData; }
    MStatus setObject(const MObject& object) override;

    MObject create(MStatus* status = nullptr);
    MObject create(const MMatrix& value, MStatus* status = nullptr);
    /* Returns a const reference rather than a copy. */
    const MMatrix& matrix(MStatus* status = nullptr) const;
    MStatus set(const MMatrix& value);

    MAYAHOST_FUNCTION_SET(MFnMatrixData);
};
