#pragma once
// The compute's side of device work: the memory checks it makes before uploading anything, and
// the showing of what its device steps answered.
#include <maya/MStatus.h>

#include "common/deviceResult.h"

// gpuMemoryCheck(bytes), showing `messageWhenShort` as an error when the bytes do not fit.
bool deviceMemoryFits(unsigned long long bytes, const char* messageWhenShort);

// The device memory of one compute, added up group by group: each group's bytes join the total
// of the groups before, and that total is checked (deviceMemoryFits) with the group's message,
// so buffers that fit one by one but not together are refused.
class DeviceMemoryTally {
public:
    // Adds `bytes` to the total; true when the total fits, else shows messageWhenShort.
    bool fits(unsigned long long bytes, const char* messageWhenShort) {
        total_ += bytes;
        return deviceMemoryFits(total_, messageWhenShort);
    }
    unsigned long long total() const { return total_; }

private:
    unsigned long long total_ = 0;
};

// kSuccess for a success. For a failure, shows its error (when it has one), also passes it to a
// failed status's perror for a launch failure, and answers kFailure.
MStatus showDeviceResult(const DeviceResult& result);
