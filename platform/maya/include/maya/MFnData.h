/*
 * Declares the base of the function sets for attribute data values. Its own Type enum lists the
 * data kinds, and each subclass overrides type() with its MFn kind.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>

// Base of the function sets for attribute data values.
class OPENMAYA_EXPORT MFnData : public MFnBase {
public:
    // Separate from MFn::Type. The values run consecutively from kInvalid = 0, so kLast is 21, the
    // count of the kinds before it.
    enum Type {
        kInvalid,
        kNumeric,
        kPlugin,
        kPluginGeometry,
        kString,
        kMatrix,
        kStringArray,
        kDoubleArray,
        kIntArray,
        kPointArray,
        kVectorArray,
        kComponentList,
        kMesh,
        kLattice,
        kNurbsCurve,
        kNurbsSurface,
        kSphere,
        kDynArrayAttrs,
        kDynSweptGeometry,
        kSubdSurface,
        kNObject,
        kLast
    };

    // Only a default constructor; subclasses add the ones taking an object.
    MFnData() = default;
    MFn::Type type() const override { return MFn::kData; }

    MAYAHOST_FUNCTION_SET(MFnData);
};
