// The compute's side of device work: the answers of device steps shown as the host shows
// errors, and the fixed locator answers.
#include <gtest/gtest.h>
#include <mayahost/Messages.h>

#include "common/deviceMemory.h"
#include "common/locatorBounds.h"

namespace {

TEST(ShowDeviceResult, ShowsTheErrorOfAFailure) {
    // For each case, checks the status code showDeviceResult returns and that it showed exactly
    // one error with the given text, or nothing at all.
    struct Case {
        DeviceResult result;
        MS::MStatusCode code;
        const char* shown;  // nullptr: nothing
    } cases[] = {
        {DeviceResult(), MS::kSuccess, nullptr},
        {DeviceResult(false), MS::kFailure, nullptr},
        {DeviceResult::failure("Not enough memory on GPU"), MS::kFailure, "Not enough memory on GPU"},
        {DeviceResult::launchFailure("Failed to launch k kernel"), MS::kFailure, "Failed to launch k kernel"},
    };
    for (const Case& c : cases) {
        mayahost::clearRecordedMessages();
        // Errors are also written to stderr; they are captured here only to keep them out of the
        // test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(showDeviceResult(c.result).statusCode(), c.code);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(mayahost::recordedMessages().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_TRUE(mayahost::hasMessage(mayahost::Message::kError, c.shown));
        }
    }
}

// The tally adds each group to what earlier calls accepted. After 100 bytes fit, 2^62 more do not,
// and the error shown names the refused group.
TEST(DeviceMemoryTally, RefusesGroupsThatDoNotFitTogether) {
    mayahost::clearRecordedMessages();
    DeviceMemoryTally tally;
    EXPECT_TRUE(tally.fits(100, "first"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tally.fits(1ull << 62, "together"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(mayahost::hasMessage(mayahost::Message::kError, "together"));
}

// The locator is bounded by a fixed flat box, 10 wide in x and z, lying at y = 0.
TEST(LocatorAnswers, FixedFlatBox) {
    EXPECT_TRUE(locatorIsBounded());
    MBoundingBox box = fixedLocatorBox();
    EXPECT_EQ(box.min(), MPoint(-5, 0, -5));
    EXPECT_EQ(box.max(), MPoint(5, 0, 5));
}

}  // namespace
