// GPU_LAUNCH_ORDER, and the launches that run in the order it sets.
#include "launchOrder.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The order launches run in. A launch reads both fields; setLaunchOrder() is not made while one
// runs, so they always belong together.
struct Setting {
    // Copies both fields into atomics so that launchOrder() and setLaunchOrder() can read and
    // write them from any thread without a lock.
    explicit Setting(gpu::LaunchOrder order) : kind(order.kind), seed(order.seed) {}
    std::atomic<int> kind;
    std::atomic<unsigned long long> seed;
};

// An unset or empty variable parses to LaunchOrder{}; text that fails to parse leaves `order` as
// default-constructed, so the process goes on with that value after the warning.
gpu::LaunchOrder fromEnvironment() {
    const char* text = std::getenv("GPU_LAUNCH_ORDER");
    gpu::LaunchOrder order;
    if (!gpu::parseLaunchOrder(text, &order))
        std::fprintf(stderr,
                     "gpu: GPU_LAUNCH_ORDER=%s is neither reverse nor shuffle:SEED; launches run "
                     "in their usual order\n",
                     text);
    return order;
}

Setting& setting() {
    // Built on the first call from any of the functions below, so the environment is read once per
    // process and a later setLaunchOrder() overrides it.
    static Setting current(fromEnvironment());
    return current;
}

// The documented shuffle: the same on every standard library, unlike std::shuffle.
template <typename T>
void shuffle(T* items, unsigned long long count, std::mt19937_64& generator) {
    // Walks from the back, swapping each item with one at or before it; with count 3, items[2]
    // swaps with items[g % 3], then items[1] with items[g % 2]; counts 0 and 1 leave the array
    // untouched.
    for (unsigned long long i = count; i-- > 1;) std::swap(items[i], items[generator() % (i + 1)]);
}

// Runs one launch in `order`, with room for its block and thread orders; false when the kernel
// threw.
bool runLaunch(const gpu::detail::LaunchCall& call, gpu::LaunchOrder order, long long* blocks,
               unsigned int* threads) {
    const auto perBlock = static_cast<unsigned int>(call.threadsPerBlock);
    // Every block gets the same reversed thread list (perBlock 4 gives 3, 2, 1, 0); `blocks` is
    // not touched here, which is why runInOrder sizes it only for a shuffle.
    if (order.kind == gpu::LaunchOrder::reversed) {
        for (unsigned int k = 0; k < perBlock; ++k) threads[k] = perBlock - 1 - k;
        for (long long b = call.blocks; b-- > 0;)
            if (!call.runThreads(b, threads)) return false;
        return true;
    }
    // A fresh generator per launch: the block order is drawn first, then each block's thread order
    // in turn, so the same seed and grid always give the same orders.
    std::mt19937_64 generator(order.seed);
    std::iota(blocks, blocks + call.blocks, 0ll);
    shuffle(blocks, static_cast<unsigned long long>(call.blocks), generator);
    for (long long k = 0; k < call.blocks; ++k) {
        std::iota(threads, threads + perBlock, 0u);
        shuffle(threads, perBlock, generator);
        if (!call.runThreads(blocks[k], threads)) return false;
    }
    return true;
}

}  // namespace

namespace gpu {

bool parseLaunchOrder(const char* text, LaunchOrder* order) {
    if (text == nullptr || *text == '\0') {
        *order = LaunchOrder{};
        return true;
    }
    if (std::strcmp(text, "reverse") == 0) {
        *order = LaunchOrder{LaunchOrder::reversed, 0};
        return true;
    }
    static const char kShuffle[] = "shuffle:";
    // Anything other than "reverse" must start with this prefix; on every false return `*order` is
    // left as it was.
    if (std::strncmp(text, kShuffle, sizeof kShuffle - 1) != 0) return false;
    const char* digit = text + sizeof kShuffle - 1;
    if (*digit == '\0') return false;
    unsigned long long seed = 0;
    for (; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        const unsigned int value = static_cast<unsigned int>(*digit - '0');
        // Rejects a digit that would carry seed * 10 + value past ULLONG_MAX; "shuffle:42" gives
        // 42.
        if (seed > (ULLONG_MAX - value) / 10) return false;
        seed = seed * 10 + value;
    }
    *order = LaunchOrder{LaunchOrder::shuffled, seed};
    return true;
}

LaunchOrder launchOrder() {
    const Setting& current = setting();
    return LaunchOrder{static_cast<LaunchOrder::Kind>(current.kind.load(std::memory_order_relaxed)),
                       current.seed.load(std::memory_order_relaxed)};
}

void setLaunchOrder(LaunchOrder order) {
    Setting& current = setting();
    current.kind.store(order.kind, std::memory_order_relaxed);
    current.seed.store(order.seed, std::memory_order_relaxed);
}

}  // namespace gpu

namespace gpu::detail {

void runInOrder(const LaunchCall* const* calls, size_t count, LaunchOrder order) {
    // The largest grid and block of all the launches size one pair of buffers that every launch
    // reuses.
    long long mostBlocks = 0, mostThreads = 0;
    for (size_t k = 0; k < count; ++k) {
        mostBlocks = std::max(mostBlocks, calls[k]->blocks);
        mostThreads = std::max(mostThreads, calls[k]->threadsPerBlock);
    }
    std::vector<long long> blocks;
    std::vector<unsigned int> threads;
    try {
        if (order.kind == LaunchOrder::shuffled) blocks.resize(static_cast<size_t>(mostBlocks));
        threads.resize(static_cast<size_t>(mostThreads));
    } catch (const std::bad_alloc&) {
        return recordError(cudaErrorMemoryAllocation);
    } catch (const std::length_error&) {
        // resize throws length_error for a size past the vector's max_size; both failures are
        // reported before any launch runs.
        return recordError(cudaErrorMemoryAllocation);
    }
    // The first failing launch stops the loop; the launches after it never run.
    for (size_t k = 0; k < count; ++k)
        if (!runLaunch(*calls[k], order, blocks.data(), threads.data()))
            return recordError(cudaErrorLaunchFailure);
}

}  // namespace gpu::detail
