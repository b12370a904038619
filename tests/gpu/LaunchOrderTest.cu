// The cpu backend's launch orders: every launch's blocks, and the threads of each block, in
// reverse or in a seeded shuffle.
#include <gpu/launch.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

#include "gpuTesting.h"

#if defined(GPU_BACKEND_CPU)
namespace {

// Each thread takes the next place of the run and writes there which thread of which launch it
// is: launch * threads of the grid + its block's linear index * threads of a block + its own
// linear index.
__global__ void takePlace(unsigned long long* run, unsigned int* next, unsigned long long launch) {
    const unsigned long long perBlock = blockDim.x * blockDim.y * blockDim.z;
    const unsigned long long perGrid = perBlock * gridDim.x * gridDim.y * gridDim.z;
    const unsigned long long blockNumber =
        (blockIdx.z * gridDim.y + blockIdx.y) * gridDim.x + blockIdx.x;
    const unsigned long long threadNumber =
        (threadIdx.z * blockDim.y + threadIdx.y) * blockDim.x + threadIdx.x;
    run[atomicAdd(next, 1u)] = launch * perGrid + blockNumber * perBlock + threadNumber;
}

// While it lives, launches run in `order`.
class OrderSetting {
public:
    explicit OrderSetting(gpu::LaunchOrder order) : saved_(gpu::launchOrder()) {
        gpu::setLaunchOrder(order);
    }
    ~OrderSetting() { gpu::setLaunchOrder(saved_); }
    OrderSetting(const OrderSetting&) = delete;
    OrderSetting& operator=(const OrderSetting&) = delete;

private:
    gpu::LaunchOrder saved_;
};

gpu::LaunchOrder reverse() { return {gpu::LaunchOrder::reversed, 0}; }
gpu::LaunchOrder shuffle(unsigned long long seed) { return {gpu::LaunchOrder::shuffled, seed}; }

// Enough threads that the usual order shares the blocks between host threads.
const dim3 kGrid(3, 4, 5), kBlock(4, 2, 8);
constexpr unsigned long long kPerBlock = 4 * 2 * 8, kPerGrid = 3 * 4 * 5 * kPerBlock;

// A form of launch: `launches` launches of takePlace, numbered 0, 1, ..., one after another.
struct Form {
    const char* name;
    unsigned long long launches;
    std::function<void(unsigned long long* run, unsigned int* next)> launch;
};

const Form kForms[] = {
    {"gpuLaunch", 1,
     [](auto run, auto next) { gpuLaunch(takePlace, kGrid, kBlock, run, next, 0ull); }},
    {"gpuLaunch in a batch", 3,
     [](auto run, auto next) {
         const gpu::LaunchBatch batch;
         for (unsigned long long l = 0; l < 3; ++l)
             gpuLaunch(takePlace, kGrid, kBlock, run, next, l);
     }},
    {"a run of gpuLaunchBanded in a batch", 3,
     [](auto run, auto next) {
         const gpu::LaunchBatch batch;
         for (unsigned long long l = 0; l < 3; ++l)
             gpuLaunchBanded(takePlace, kGrid, kBlock, run, next, l);
     }},
};

// The places that the threads of the form's launches took, in `order`.
std::vector<unsigned long long> runOf(const Form& form, gpu::LaunchOrder order) {
    const OrderSetting setting(order);
    const HostThreads threads(8);
    const unsigned long long total = form.launches * kPerGrid;
    DeviceArray<unsigned long long> run(2 * total);  // room for threads that ran twice
    DeviceArray<unsigned int> next(1);
    form.launch(run.get(), next.get());
    EXPECT_EQ(cudaSuccess, cudaGetLastError());
    EXPECT_EQ(total, next.download()[0]) << "threads run";
    std::vector<unsigned long long> places = run.download();
    places.resize(total);
    return places;
}

TEST(LaunchOrder, ReverseRunsEveryLaunchWholeFromItsLastThreadToItsFirst) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        std::vector<unsigned long long> expected;
        for (unsigned long long l = 0; l < form.launches; ++l)
            for (unsigned long long i = kPerGrid; i-- > 0;) expected.push_back(l * kPerGrid + i);
        EXPECT_EQ(expected, runOf(form, reverse()));
    }
}

// Every form, in a shuffle: each launch whole and in turn, each block whole, every thread once;
// one order for every launch of the shape under one seed, another under another seed, the
// blocks and the threads within them out of index order.
TEST(LaunchOrder, AShuffleRunsEveryThreadOnceInTheSeedsOrder) {
    std::vector<unsigned long long> indexOrder(kPerGrid);
    std::iota(indexOrder.begin(), indexOrder.end(), 0ull);
    std::vector<unsigned long long> reversed(indexOrder.rbegin(), indexOrder.rend());
    std::vector<unsigned long long> orderOfSeed[2];
    for (const Form& form : kForms) {
        for (unsigned long long seed : {1, 2}) {
            SCOPED_TRACE(testing::Message() << form.name << ", seed " << seed);
            const std::vector<unsigned long long> places = runOf(form, shuffle(seed));
            std::vector<unsigned long long>& order = orderOfSeed[seed - 1];
            for (unsigned long long l = 0; l < form.launches; ++l) {
                std::vector<unsigned long long> launch(places.begin() + l * kPerGrid,
                                                       places.begin() + (l + 1) * kPerGrid);
                for (unsigned long long& place : launch) place -= l * kPerGrid;  // wraps if not l's
                for (unsigned long long k = 0; k < kPerGrid; ++k)
                    ASSERT_EQ(launch[k - k % kPerBlock] / kPerBlock, launch[k] / kPerBlock)
                        << "launch " << l << ", place " << k << ": another block's thread";
                if (order.empty()) order = launch;
                EXPECT_EQ(order, launch) << "launch " << l;
                std::sort(launch.begin(), launch.end());
                EXPECT_EQ(indexOrder, launch) << "launch " << l;
            }
        }
    }
    EXPECT_NE(orderOfSeed[0], orderOfSeed[1]);
    for (const std::vector<unsigned long long>& order : orderOfSeed) {
        EXPECT_NE(indexOrder, order);
        EXPECT_NE(reversed, order);
        const auto firstBlock = order.begin() + kPerBlock;
        EXPECT_FALSE(std::is_sorted(order.begin(), firstBlock)) << "the first block's threads";
        EXPECT_FALSE(std::is_sorted(firstBlock, order.end(), [](auto a, auto b) {
            return a / kPerBlock < b / kPerBlock;
        })) << "the blocks after the first";
    }
}

// The generator and the shuffle are fixed, so that a seed gives this order on every machine.
TEST(LaunchOrder, AShuffleIsTheSameWithEveryCompilerAndLibrary) {
    const OrderSetting setting(shuffle(1));
    DeviceArray<unsigned long long> run(12);
    DeviceArray<unsigned int> next(1);
    gpuLaunch(takePlace, dim3(3), dim3(4), run.get(), next.get(), 0ull);
    EXPECT_EQ((std::vector<unsigned long long>{5, 7, 4, 6, 0, 3, 2, 1, 10, 11, 9, 8}),
              run.download());
}

TEST(LaunchOrder, ReadsTheValuesItKnowsAndRefusesOthers) {
    using Order = gpu::LaunchOrder;
    const Order untouched{Order::shuffled, 99};
    const struct {
        const char* text;
        bool known;
        Order order;
    } cases[] = {
        {nullptr, true, {Order::usual, 0}},
        {"", true, {Order::usual, 0}},
        {"reverse", true, {Order::reversed, 0}},
        {"shuffle:0", true, {Order::shuffled, 0}},
        {"shuffle:42", true, {Order::shuffled, 42}},
        {"shuffle:18446744073709551615", true, {Order::shuffled, 18446744073709551615ull}},
        {"shuffle:18446744073709551616", false, {}},
        {"shuffle:", false, {}},
        {"shuffle", false, {}},
        {"shuffle:-1", false, {}},
        {"shuffle:+1", false, {}},
        {"shuffle: 1", false, {}},
        {"shuffle:1x", false, {}},
        {"Reverse", false, {}},
        {"reverse ", false, {}},
        {"usual", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? std::string("\"") + c.text + "\"" : "null");
        Order order = untouched;
        EXPECT_EQ(c.known, gpu::parseLaunchOrder(c.text, &order));
        const Order expected = c.known ? c.order : untouched;
        EXPECT_EQ(expected.kind, order.kind);
        EXPECT_EQ(expected.seed, order.seed);
    }
}

// In a process of its own, where nothing has launched yet: the launches follow GPU_LAUNCH_ORDER,
// and an unknown value is named in one line on standard error and leaves the usual order.
TEST(LaunchOrderDeathTest, TheEnvironmentSetsTheOrderAndAnUnknownValueIsNamedOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* value;  // null: unset
        gpu::LaunchOrder::Kind kind;
        unsigned long long seed;
        const char* standardError;
    } cases[] = {
        {nullptr, gpu::LaunchOrder::usual, 0, "^$"},
        {"", gpu::LaunchOrder::usual, 0, "^$"},
        {"reverse", gpu::LaunchOrder::reversed, 0, "^$"},
        {"shuffle:7", gpu::LaunchOrder::shuffled, 7, "^$"},
        {"backwards", gpu::LaunchOrder::usual, 0, "^gpu: GPU_LAUNCH_ORDER=backwards [^\n]*\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        EXPECT_EXIT(
            {
                if (c.value) {
                    setenv("GPU_LAUNCH_ORDER", c.value, 1);
                } else {
                    unsetenv("GPU_LAUNCH_ORDER");
                }
                DeviceArray<unsigned long long> run(2 * 2 * kPerGrid);
                DeviceArray<unsigned int> next(1);
                for (unsigned long long l = 0; l < 2; ++l)
                    gpuLaunch(takePlace, kGrid, kBlock, run.get(), next.get(), l);
                const gpu::LaunchOrder order = gpu::launchOrder();
                std::exit(order.kind == c.kind && order.seed == c.seed &&
                                  next.download()[0] == 2 * kPerGrid
                              ? 0
                              : 1);
            },
            testing::ExitedWithCode(0), c.standardError);
    }
}

}  // namespace
#endif
