// Plug reads take the context first and the status after it, as the interface's do.
#include <gtest/gtest.h>
#include <maya/MDGContext.h>
#include <maya/MPlug.h>

#include "sceneTesting.h"

namespace {

class PlugContextTest : public sceneTesting::SceneTest {};

TEST_F(PlugContextTest, ReadsInTheNormalContextReportTheirStatus) {
    EXPECT_TRUE(MDGContext::fsNormal.isNormal());
    ASSERT_TRUE(sceneTesting::run("createNode transform -n t; setAttr t.tx 2.5"));
    MStatus status;
    EXPECT_EQ(sceneTesting::plugOf("t.tx").asDouble(MDGContext::fsNormal, &status), 2.5);
    EXPECT_TRUE(status);
    EXPECT_EQ(MPlug().asDouble(MDGContext::fsNormal, &status), 0.0);
    EXPECT_EQ(status, MS::kInvalidParameter) << "a null plug";
    MDGContext normal;
    EXPECT_EQ(sceneTesting::plugOf("t.tx").asFloat(normal), 2.5f);
}

}  // namespace
