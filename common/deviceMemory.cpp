/*
 * Shows device outcomes to the user: a memory shortfall shows the caller's message, a failed
 * result shows its error, and a launch failure also goes through a failed status's perror.
 */
#include "common/deviceMemory.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include "common/gpuMemory.h"

bool deviceMemoryFits(unsigned long long bytes, const char* messageWhenShort) {
    if (gpuMemoryCheck(bytes)) return true;
    MGlobal::displayError(messageWhenShort);
    return false;
}

MStatus showDeviceResult(const DeviceResult& result) {
    if (result) return MS::kSuccess;
    if (!result.error().empty()) {
        const MString error(result.error().c_str());
        MGlobal::displayError(error);
        if (result.isLaunchFailure()) MStatus(MS::kFailure).perror(error);
    }
    return MS::kFailure;
}
