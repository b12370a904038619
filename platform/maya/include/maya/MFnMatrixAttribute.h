/*
 * Declares the function set that creates matrix attributes holding float or double matrices.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnAttribute.h>

class OPENMAYA_EXPORT MFnMatrixAttribute : public MFnAttribute {
public:
    enum Type { kFloat, kDouble };

    MFnMatrixAttribute() = default;
    MFnMatrixAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixAttribute; }

    /* The matrices are double unless kFloat is passed. */
    MObject create(const MString& fullName, const MString& briefName, Type matrixType = kDouble,
                   MStatus* status = nullptr);

    MAYAHOST_FUNCTION_SET(MFnMatrixAttribute);
};
