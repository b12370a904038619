// pointSetStats: the count and the smallest distance of a point set, printed and answered;
// importPoints: files whose header gives one array twice, and -rename calls it refuses.
#include <gtest/gtest.h>
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>
#include <mayahost/Messages.h>
#include <mayahost/Plugins.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "graph/Scene.h"
#include "plugins/Plugins.h"
#include "sceneTesting.h"

namespace {

// With graphTestPlugin's node "a", whose "points" are (i, 1.5 i, 0) for i < count.
class PointSetStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mayahost::addPluginSearchPath(TEST_PLUGIN_DIR);
        mayahost::Scene::current().reset();
        ASSERT_TRUE(MGlobal::executeCommand("loadPlugin graphTestPlugin; createNode testAdder -n a"));
        mayahost::clearRecordedMessages();
    }
    void TearDown() override {
        mayahost::Scene::current().reset();
        mayahost::clearRecordedMessages();
    }

    // The command's printed line and its result.
    std::string stats(const std::string& arguments, MDoubleArray& result, MStatus& status) {
        testing::internal::CaptureStdout();
        status = MGlobal::executeCommand(("pointSetStats " + arguments).c_str(), result);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(PointSetStatsTest, PrintsAndAnswersTheCountAndTheSmallestDistance) {
    struct Case {
        int count;
        std::string line;
        std::vector<double> result;
    } cases[] = {
        {4, "a.points: 4 points, smallest distance 1.80278\n", {4, std::sqrt(1 + 1.5 * 1.5)}},
        {200, "a.points: 200 points, smallest distance 1.80278\n", {200, std::sqrt(1 + 1.5 * 1.5)}},
        {1, "a.points: 1 points\n", {1}},
        {0, "a.points: 0 points\n", {0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(MGlobal::executeCommand(("setAttr a.count " + std::to_string(c.count)).c_str()));
        MDoubleArray result;
        MStatus status;
        EXPECT_EQ(stats("a.points", result, status), c.line);
        ASSERT_TRUE(status);
        ASSERT_EQ(result.length(), c.result.size());
        for (unsigned int i = 0; i < result.length(); ++i) EXPECT_NEAR(result[i], c.result[i], 1e-9);
    }
    // Another vector array: the velocities (0, 1.5, -1.5) are all equal.
    MDoubleArray result;
    MStatus status;
    ASSERT_TRUE(MGlobal::executeCommand("setAttr a.count 3"));
    EXPECT_EQ(stats("a.points velocity", result, status), "a.points: 3 points, smallest distance 0\n");
}

TEST_F(PointSetStatsTest, RefusesWhatIsNoPointSetOrNoVectorArray) {
    for (const char* arguments : {"a.sum", "a.points radius", "a.points missing", "", "a.nothing"}) {
        MDoubleArray result;
        MStatus status;
        EXPECT_EQ(stats(arguments, result, status), "") << arguments;
        EXPECT_FALSE(status) << arguments;
    }
    EXPECT_FALSE(mayahost::recordedMessages().empty());
}

// Each header gives one array twice (the second time as another kind, or the same axis again), or
// two arrays that would be written as columns of the same name.
TEST(ImportPoints, AHeaderThatGivesAnArrayTwiceIsRefusedWithItsLine) {
    sceneTesting::resetScene();
    ASSERT_TRUE(MGlobal::executeCommand("createNode particle -n p"));
    sceneTesting::ScratchDir dir;
    const std::string path = dir / "twice.ply";
    struct Case {
        std::vector<std::string> properties;  // header lines 4 on
        std::string refused;                  // what the refusal says after the line number
    } cases[] = {
        {{"float x", "float y", "float z", "int position"},
         "7: property 'position' repeats the array \"position\""},
        {{"float foo", "int foo"}, "5: property 'foo' repeats the array \"foo\""},
        {{"double pointID", "int pointID"}, "5: property 'pointID' repeats the array \"pointID\""},
        {{"float x", "float position_x"},
         "5: property 'position_x' repeats the array \"position\""},
        {{"float x", "float y", "float z", "int x"},
         "7: property 'x' repeats the column \"x\" of the array \"position\""},
        {{"int nx", "float nx"}, "5: property 'nx' repeats the column \"nx\" of the array \"nx\""},
        {{"int x", "float position_x"},
         "5: property 'position_x' repeats the column \"x\" of the array \"x\""},
        {{"float speed_y", "int speed_y"},
         "5: property 'speed_y' repeats the column \"speed_y\" of the array \"speed\""},
    };
    for (const Case& c : cases) {
        std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 1\n";
        std::size_t rowBytes = 0;
        for (const std::string& property : c.properties) {
            header += "property " + property + "\n";
            rowBytes += property.rfind("double", 0) == 0 ? 8 : 4;
        }
        std::ofstream(path, std::ios::binary) << header << "end_header\n"
                                              << std::string(rowBytes, '\0');
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(
            MGlobal::executeCommand(("importPoints \"" + path + "\" p.newParticles[0]").c_str()));
        EXPECT_TRUE(mayahost::hasMessage(mayahost::Message::kError,
                                         "importPoints: " + path + ": header line " + c.refused))
            << c.refused;
    }
    sceneTesting::resetScene();
}

// The arrays a point-set plug holds, as getAttr answers them ("name (kind, count)").
std::vector<std::string> arraysOf(const std::string& plug) {
    MStringArray arrays;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(MGlobal::executeCommand(("getAttr " + plug).c_str(), arrays)) << plug;
    testing::internal::GetCapturedStdout();
    std::vector<std::string> names;
    for (unsigned int i = 0; i < arrays.length(); ++i) names.push_back(arrays[i].asChar());
    return names;
}

// A -rename the file could not carry back, or that gives an array a name or a column another
// array has, is refused, and the plug keeps the point set it held.
TEST(ImportPoints, ARefusedRenameSetsNothing) {
    sceneTesting::resetScene();
    ASSERT_TRUE(MGlobal::executeCommand("createNode particle -n p"));
    sceneTesting::ScratchDir dir;
    const std::string path = dir / "points.ply";
    std::ofstream(path, std::ios::binary)
        << "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\n"
           "property float y\nproperty float z\nproperty int id\nend_header\n"
        << std::string(16, '\0');
    const std::string import = "importPoints \"" + path + "\" p.newParticles[0] ";
    ASSERT_TRUE(MGlobal::executeCommand((import + "-rename id ident").c_str()));
    const std::vector<std::string> held = arraysOf("p.newParticles[0]");
    ASSERT_EQ(held, (std::vector<std::string>{"position (vector, 1)", "ident (int, 1)"}));
    struct Case {
        std::string rename;
        std::string refused;
    } cases[] = {
        {"id \"\"", "-rename: the new name \"\" is empty or holds white space"},
        {"id \"my id\"", "-rename: the new name \"my id\" is empty or holds white space"},
        {"id \"id\\t\"", "-rename: the new name \"id\t\" is empty or holds white space"},
        {"nothing other", "the file has no array \"nothing\""},
        {"id position", "the file already has an array \"position\""},
        {"id z",
         "-rename: the arrays \"position\" and \"z\" would both be written as the column \"z\""},
    };
    for (const Case& c : cases) {
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(MGlobal::executeCommand((import + "-rename " + c.rename).c_str())) << c.rename;
        EXPECT_TRUE(mayahost::hasMessage(mayahost::Message::kError, "importPoints: " + c.refused))
            << c.rename;
        EXPECT_EQ(arraysOf("p.newParticles[0]"), held) << c.rename;
    }
    sceneTesting::resetScene();
}

}  // namespace
