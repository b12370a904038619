#pragma once
// What a step of device work answers to the compute that called it, for .cu files and the
// plain headers beside them: success, or failure with the error the compute shows. The device
// side shows nothing itself; failures of the runtime are written on standard output where they
// happen (kernelLaunchSucceeded, CUDA_CALL_CHECK) and carry no error text.
#include <string>
#include <utility>

class DeviceResult {
public:
    // true: success; false: a failure already written where it happened.
    DeviceResult(bool succeeded = true) : succeeded_(succeeded) {}

    // A failure whose `error` the compute shows.
    static DeviceResult failure(std::string error) {
        DeviceResult result(false);
        result.error_ = std::move(error);
        return result;
    }
    // A launch that failed: the compute shows `error` and also writes it with the failed
    // status's text on standard error.
    static DeviceResult launchFailure(std::string error) {
        DeviceResult result = failure(std::move(error));
        result.launch_ = true;
        return result;
    }

    explicit operator bool() const { return succeeded_; }
    const std::string& error() const { return error_; }
    bool isLaunchFailure() const { return launch_; }

private:
    bool succeeded_ = true;
    bool launch_ = false;
    std::string error_;
};
