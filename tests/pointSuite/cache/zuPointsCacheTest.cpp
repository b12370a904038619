// pointSuite's zuPointsCache: the frame a time reads, the point set a file gives, the project
// root fallback, and files that fail while the output keeps what it held.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cacheTesting.h"

namespace {

using namespace cacheTesting;
using mayahost::Message;

// A frame whose only array tells which frame it is.
CacheFrame frameMarked(int frame) {
    // The three maps are ints, doubles and vectors; only the int map is filled, with "frame"
    // holding the frame number.
    return {{{"frame", {static_cast<unsigned int>(frame)}}}, {}, {}};
}

// Fixture with a zuPointsCache named cache, driven by time1 and reading from dir/crowd; a frame's
// file is the base path plus "_<frame>.zuc".
class PointSuiteCache : public CacheSceneTest {
protected:
    void SetUp() override {
        CacheSceneTest::SetUp();
        usePlugins({POINTSUITE_PLUGIN}, {"frameStore"});
        ASSERT_TRUE(run("createNode zuPointsCache -n cache; connectAttr time1.outTime cache.time"));
        setCachePath(dir / "crowd");
        mayahost::clearRecordedMessages();
    }

    // The path is the base name alone, without frame or extension.
    void setCachePath(const std::string& path) {
        ASSERT_TRUE(run("setAttr cache.cachePath -type \"string\" \"" + path + "\""));
    }
    void writeAt(int frame, const CacheFrame& content) {
        writeFrame(cacheFrameFileName(dir / "crowd", frame), content);
    }
    // Returns the compute's status and fills `set`, for tests that inspect a failed or warned
    // compute; the other overload requires success.
    MStatus playAt(double time, PointSet& set) {
        EXPECT_TRUE(run("currentTime " + std::to_string(time)));
        return evaluateOutPoints("cache", set);
    }
    PointSet playAt(double time) {
        PointSet set;
        EXPECT_TRUE(playAt(time, set)) << time;
        return set;
    }
};

// 12.9 reads frame 12 and -0.5 reads frame 0 (flooring would give -1), while -1.2 reads -1.
TEST_F(PointSuiteCache, ReadsTheFrameOfTheTimeTruncatedTowardZero) {
    for (int frame : {12, 0, -1}) writeAt(frame, frameMarked(frame));
    const struct {
        double time;
        int frame;
    } cases[] = {{12.0, 12}, {12.9, 12}, {-0.5, 0}, {-1.2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(playAt(c.time).ints["frame"], std::vector<int>{c.frame}) << c.time;
    // Reading existing frames records no message at all.
    EXPECT_TRUE(mayahost::recordedMessages().empty());
}

TEST_F(PointSuiteCache, GivesExactlyTheFilesArraysIntsThenDoublesThenVectors) {
    // pointID's 4294967295 comes back as -1, since the file's ints are unsigned and the point
    // set's are signed.
    writeAt(3, {{{"pointID", {4294967295u, 7}}, {"id", {1, 2}}},
                {{"age", {0.5, 0.1}}},
                {{"position", {0.1f, 2, 3, 4, 5, 6}}, {"normal", {0, 0, 1, 0, 1, 0}}}});
    PointSet expected;
    expected.ints = {{"id", {1, 2}}, {"pointID", {-1, 7}}};
    expected.doubles = {{"age", {0.5, 0.1}}};
    expected.vectors = {{"normal", {{0, 0, 1}, {0, 1, 0}}},
                        {"position", {{double(0.1f), 2, 3}, {4, 5, 6}}}};
    // Ints first, then doubles, then vectors, each sorted by name.
    expected.order = {"id", "pointID", "age", "normal", "position"};
    EXPECT_EQ(playAt(3), expected);
}

TEST_F(PointSuiteCache, AFileOfEmptyMapsGivesAnEmptyPointSet) {
    writeAt(1, frameMarked(1));
    writeAt(2, CacheFrame{});
    // Frame 1 first, so the output holds something that the empty file must then replace with an
    // empty set.
    playAt(1);
    EXPECT_EQ(playAt(2), PointSet{});
    EXPECT_TRUE(mayahost::recordedMessages().empty());
}

TEST_F(PointSuiteCache, FindsARelativePathUnderTheProjectRoot) {
    // A relative cachePath is looked up under this root.
    mayahost::setProjectRoot(dir.path());
    std::filesystem::create_directory(dir / "caches");
    writeFrame(dir / "caches/crowd_4.zuc", frameMarked(4));
    setCachePath("caches/crowd");
    EXPECT_EQ(playAt(4).ints["frame"], std::vector<int>{4});
    EXPECT_TRUE(mayahost::recordedMessages().empty());

    PointSet kept;
    // A missing frame still lets the compute succeed, with a warning naming the full path.
    EXPECT_TRUE(playAt(5, kept));
    EXPECT_EQ(kept.ints["frame"], std::vector<int>{4})
        << "a missing frame leaves the output as it was";
    EXPECT_EQ(messagesOf(Message::kWarning),
              std::vector<std::string>{"No cache found for frame 5: " + dir.path() +
                                       "caches/crowd_5.zuc"});
}

// Files that fail: the compute fails with the message and outPoints keeps frame 1's set.
struct BadFile {
    // Also the cache's base name under dir, so each bad file gets its own path.
    const char* name;
    // Creates the frame-2 file at the given path.
    void (*make)(const std::string& path);
    // Builds the expected error from that path.
    std::string (*message)(const std::string& path);
};

// Writes the frame, then cuts the file where the bytes of `value` begin.
template <class T>
void writeCutAt(const std::string& path, const CacheFrame& frame, T value) {
    writeFrame(path, frame);
    // Keeps the bytes before the first occurrence of `value`'s raw bytes, which cuts the file
    // inside the map that holds it.
    const std::string bytes = readBytes(path);
    writeBytes(path, bytes.substr(0, bytes.find(std::string(reinterpret_cast<const char*>(&value),
                                                            sizeof value))));
}

// Gives the lambdas a std::string return type, which the function pointer in BadFile requires; a
// bare literal would be a const char*.
std::string fixed(const char* text) { return text; }

// Each entry fails at a different stage: opening, the header, the system check, then the int,
// double and vector maps, and the vector length.
const BadFile kBadFiles[] = {
    {"Directory", [](const std::string& p) { std::filesystem::create_directory(p); },
     [](const std::string& p) { return "zuPointsCache: can not open cache file " + p; }},
    {"Empty", [](const std::string& p) { writeBytes(p, ""); },
     [](const std::string& p) {
         return "zuPointsCache: not a cache file (bad archive header): " + p;
     }},
    {"WrittenForAnotherSystem",
     [](const std::string& p) {
         writeFrame(p, {{}, {}, {{"position", {1, 2, 3}}}});
         std::string bytes = readBytes(p);
         // Byte 33 of the header is changed so that the file reads as written by another system.
         bytes[33] = 4;  // the size of long in a Windows build's archive
         writeBytes(p, bytes);
     },
     [](const std::string& p) {
         return "zuPointsCache: the cache file was written by a build for another system (its "
                "binary archive's native sizes or byte order differ from this build's), so it "
                "can not be read here: " + p;
     }},
    {"HeaderOnly", [](const std::string& p) { CacheFrameWriter header(p); },
     [](const std::string&) { return fixed("Failed to load cache data (int map)"); }},
    {"CutInTheDoubleMap",
     [](const std::string& p) {
         // Cuts before 2.0, the second double, leaving the double map incomplete.
         writeCutAt(p, {{}, {{"age", {1.0, 2.0}}}, {}}, 2.0);
     },
     [](const std::string&) { return fixed("Failed to load cache data (double map)"); }},
    {"CutInTheVectorMap",
     [](const std::string& p) {
         // Cuts before 3.0f, the third float of position.
         writeCutAt(p, {{}, {}, {{"position", {1, 2, 3}}}}, 3.0f);
     },
     [](const std::string&) { return fixed("Failed to load cache data (vector map)"); }},
    {"SevenFloats",
     [](const std::string& p) {
         // Seven floats cannot be split into vectors of three.
         writeFrame(p, {{}, {}, {{"position", {1, 2, 3, 4, 5, 6, 7}}}});
     },
     [](const std::string&) { return fixed("zuPointsCache: invalid vector length"); }},
};

TEST_F(PointSuiteCache, FailingFilesLeaveTheOutputAsItWas) {
    writeAt(1, frameMarked(1));
    // For each bad file, frame 1 is first played from the good cache so that the output holds it,
    // then the path switches and frame 2 is played.
    for (const BadFile& bad : kBadFiles) {
        const std::string path = cacheFrameFileName(dir / bad.name, 2);
        bad.make(path);
        setCachePath(dir / "crowd");
        playAt(1);
        // Cleared so that only the bad file's messages are compared.
        mayahost::clearRecordedMessages();
        setCachePath(dir / bad.name);
        PointSet kept;
        // The compute must fail while `kept` still holds frame 1's set.
        EXPECT_FALSE(playAt(2, kept)) << bad.name;
        EXPECT_EQ(kept.ints["frame"], std::vector<int>{1}) << bad.name;
        EXPECT_EQ(messagesOf(Message::kError), std::vector<std::string>{bad.message(path)})
            << bad.name;
    }
}

}  // namespace
