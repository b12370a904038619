#pragma once
#include <maya/MTypes.h>
#include <maya/MStatus.h>

// The context a plug is read in. This host evaluates the graph at the current time only: the
// normal context.
class OPENMAYA_EXPORT MDGContext {
public:
    MDGContext() = default;

    bool isNormal(MStatus* ReturnStatus = NULL) const;

    // The normal context, the default of every read that takes one.
    static MDGContext fsNormal;
};
