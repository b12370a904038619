/*
 * Declares the function set for compound attributes. create makes the compound, addChild attaches
 * child attribute objects to it, and numChildren and child read them back by index.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnAttribute.h>

class OPENMAYA_EXPORT MFnCompoundAttribute : public MFnAttribute {
public:
    MFnCompoundAttribute() = default;
    MFnCompoundAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kCompoundAttribute; }

    /* Creates the compound with no children; they are added afterwards with addChild. */
    MObject create(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
    MStatus addChild(const MObject& child);
    unsigned int numChildren(MStatus* status = nullptr) const;
    /* The index counts from 0 up to numChildren() - 1. */
    MObject child(unsigned int index, MStatus* status = nullptr) const;

    MAYAHOST_FUNCTION_SET(MFnCompoundAttribute);
};
