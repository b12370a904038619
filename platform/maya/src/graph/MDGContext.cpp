/*
 * Provides the one evaluation context, which always reports itself as the normal one.
 */
#include <maya/MDGContext.h>

MDGContext MDGContext::fsNormal;

bool MDGContext::isNormal(MStatus* ReturnStatus) const {
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return true;
}
