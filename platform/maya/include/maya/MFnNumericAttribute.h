/*
 * Declares the function set for numeric attributes: single values of an MFnNumericData kind,
 * colour and point triples, and compounds of two or three numeric children. After creation, the
 * overloads below set the default and the hard limits with one to three components and the soft
 * limits with one. Queries return doubles whatever the kind.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

class OPENMAYA_EXPORT MFnNumericAttribute : public MFnAttribute {
public:
    MFnNumericAttribute() = default;
    MFnNumericAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNumericAttribute; }

    // The default is passed as a double whatever unitType is.
    MObject create(const MString& fullName, const MString& briefName,
                   MFnNumericData::Type unitType, double defaultValue = 0, MStatus* status = nullptr);
    // Three float children named full + "R", "G", "B" (brief + "r", "g", "b").
    MObject createColor(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
    // Three float children named full + "X", "Y", "Z" (brief + "x", "y", "z").
    MObject createPoint(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
    // A compound of two or three numeric children, read as one value of their kind.
    MObject create(const MString& fullName, const MString& briefName, const MObject& child1,
                   const MObject& child2, const MObject& child3 = MObject::kNullObj,
                   MStatus* status = nullptr);

    MFnNumericData::Type unitType(MStatus* status = nullptr) const;
    // The one-argument overloads suit single-value kinds; the two- and three-argument ones give
    // each component of a multi-component kind in order.
    MStatus setDefault(bool value);
    MStatus setDefault(int value);
    MStatus setDefault(float value);
    MStatus setDefault(double value);
    MStatus setDefault(int a, int b);
    MStatus setDefault(float a, float b);
    MStatus setDefault(double a, double b);
    MStatus setDefault(int a, int b, int c);
    MStatus setDefault(float a, float b, float c);
    MStatus setDefault(double a, double b, double c);
    MStatus setMin(double value);
    MStatus setMax(double value);
    // The hard limits have one- and three-component forms; the soft limits below only a
    // one-component form.
    MStatus setMin(double a, double b, double c);
    MStatus setMax(double a, double b, double c);
    MStatus setSoftMin(double value);
    MStatus setSoftMax(double value);
    bool hasMin() const;
    bool hasMax() const;
    MStatus getMin(double& value) const;
    MStatus getMax(double& value) const;
    MStatus getDefault(double& value) const;
    // Reads a three-component default through the references.
    MStatus getDefault(double& a, double& b, double& c) const;

private:
    // Declared to take count components from the doubles at values; each int or float converts to
    // double exactly.
    MStatus setDefaults(int count, const double* values);
    MStatus setLimits(bool isMin, int count, const double* values);

    MAYAHOST_FUNCTION_SET(MFnNumericAttribute);
};
