#pragma once
// The cpu backend's launches in a set order (gpu::LaunchOrder).
#include <gpu/runtime.h>

#include <cstddef>

namespace gpu::detail {

// Runs the launches one after another on the calling thread, each in `order` (not the usual
// one). A kernel that throws ends the run with cudaErrorLaunchFailure recorded; nothing runs,
// and cudaErrorMemoryAllocation is recorded, when there is no memory for the orders.
void runInOrder(const LaunchCall* const* calls, size_t count, LaunchOrder order);

}  // namespace gpu::detail
