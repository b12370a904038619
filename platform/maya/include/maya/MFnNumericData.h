/*
 * Declares MFnNumericData only as the holder of the Type enum naming numeric value kinds; it has
 * no base and is no MFnBase function set.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MFnData.h>

// Kinds of numeric value a numeric attribute holds.
class OPENMAYA_EXPORT MFnNumericData {
public:
    // kInt, k2Int and k3Int equal kLong, k2Long and k3Long, so a switch must not list both names
    // of a pair. Counting from kInvalid = 0, kLast is 18.
    enum Type {
        kInvalid,
        kBoolean,
        kByte,
        kChar,
        kShort,
        k2Short,
        k3Short,
        kLong,
        kInt = kLong,
        k2Long,
        k2Int = k2Long,
        k3Long,
        k3Int = k3Long,
        kFloat,
        k2Float,
        k3Float,
        kDouble,
        k2Double,
        k3Double,
        k4Double,
        kAddr,
        kLast
    };

    // Only default construction; the macro below keeps it from being copied.
    MFnNumericData() = default;

    MAYAHOST_FUNCTION_SET(MFnNumericData);
};
