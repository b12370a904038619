// doZuPointsCache: argument checks in their order, the files of a bake, the mode filters and
// interruption. The points come from testPointSource (tests/plugins/pointSourceTestPlugin.cpp).
#include <gtest/gtest.h>
#include <maya/MGlobal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "cacheTesting.h"
#include "sceneHostProcess.h"

namespace {

using namespace cacheTesting;
using mayahost::Message;

const std::string kPointSource = std::string(TEST_PLUGIN_DIR) + "/pointSourceTestPlugin.so";

class DoZuPointsCache : public CacheSceneTest {
protected:
    void SetUp() override {
        CacheSceneTest::SetUp();
        usePlugins({POINTSUITE_PLUGIN, kPointSource.c_str()}, {"frameStore"});
        ASSERT_TRUE(run("createNode testPointSource -n src; connectAttr time1.outTime src.time"));
        mayahost::clearRecordedMessages();
    }

    // Returns the command's status unchanged, so a false result is how every test below sees a
    // refusal or a failed bake.
    MStatus bake(const std::string& args) { return run("doZuPointsCache " + args); }
    // Quoted so that a scratch path containing spaces still reaches the command as one argument.
    std::string quotedDir() const { return "\"" + dir.path() + "\""; }
    // Reads the scene's current time, which a bake moves through its range and leaves on the last
    // frame it reached.
    double currentTime() {
        double time = 0;
        EXPECT_TRUE(MGlobal::executeCommand("currentTime -q", time));
        return time;
    }
    // The file of a frame, read back.
    CacheFrame fileOf(int frame, const std::string& name = "crowd") {
        // A missing or unreadable file fails the test but a default frame is still returned, so
        // the comparisons that follow run and report too.
        CacheFrame read;
        // The frame number is streamed into the failure text, since several frames are read in one
        // loop.
        EXPECT_EQ(readCacheFrame(cacheFrameFileName(dir / name, frame), read),
                  CacheReadResult::kRead)
            << frame;
        return read;
    }
    // Runs the bake in scenehost, a child process whose files can hold at most `bytes`, with
    // the source's count set to `count`. Answers how the host ended and what it printed.
    sceneTesting::ChildRun bakeWithFileSizeLimit(rlim_t bytes, int count, const std::string& args) {
        // The child process starts from an empty scene, so the whole session goes in one command
        // string: load both plugins, recreate and connect src, set its count, then bake.
        const std::string commands = std::string("loadPlugin \"") + POINTSUITE_PLUGIN +
                                     "\"; loadPlugin \"" + kPointSource +
                                     "\"; createNode testPointSource -n src; " +
                                     "connectAttr time1.outTime src.time; setAttr src.count " +
                                     std::to_string(count) + "; doZuPointsCache " + args;
        // The byte cap applies only inside the child, so writes there fail with "File too large"
        // while this process and its files are unaffected.
        return sceneTesting::runSceneHost(SCENEHOST, {"-c", commands}, bytes);
    }
    // What the source gives at a frame.
    PointSet sourceAt(int frame) {
        // Moves time, then reads src's outPoints, so the reference is what the bake evaluated at
        // that frame; this also changes the current time.
        EXPECT_TRUE(run("currentTime " + std::to_string(frame)));
        return outPointsOf("src");
    }
};

// ---- argument checks: each case's later arguments are bad too, so that the order shows

struct BadCall {
    const char* args;  // "D" stands for the scratch folder
    // The exact text expected as the only command error for the call.
    std::string message;
};

// What the refusal of a cache name says after the name.
const std::string kCacheNameIs = ": a cache name is a letter, then letters, digits or underscores";

// Ordered from the first check to the last. For example, "nosuch D \"1crowd\" x y 9" also has a
// bad name, bad frames and a bad mode, yet only the node lookup is reported. The "time1" entry
// passes every argument check and fails only on the missing outPoints plug, so that lookup comes
// after the mode check.
const BadCall kBadCalls[] = {
    {"", "Missing zuNode node name argument."},
    {"src D crowd 1 2 0 7", "Too many arguments."},
    {"nosuch D \"1crowd\" x y 9", "There is no zuPoints node with the given name."},
    {"src", "Failed to parse pathToCache argument."},
    {"src D", "Failed to parse cacheName argument."},
    {"src D \"1crowd\" x y 9", "Wrong cache name: '1crowd'" + kCacheNameIs},
    {"src D 2crowd x y 9", "Wrong cache name: '2crowd'" + kCacheNameIs},
    {"src D _crowd", "Wrong cache name: '_crowd'" + kCacheNameIs},
    {"src D crowd.v2", "Wrong cache name: 'crowd.v2'" + kCacheNameIs},
    {"src D \"crowd v2\"", "Wrong cache name: 'crowd v2'" + kCacheNameIs},
    {"src D \"cr\xc3\xa9\"", "Wrong cache name: 'cr\xc3\xa9'" + kCacheNameIs},
    {"src D \"\"", "Wrong cache name: ''" + kCacheNameIs},
    {"src D crowd", "Failed to parse startFrame argument."},
    {"src D crowd 1.5 y 9", "Failed to parse startFrame argument."},
    {"src D crowd 1", "Failed to parse endFrame argument."},
    {"src D crowd 1 y 9", "Failed to parse endFrame argument."},
    {"src D crowd 5 4 9", "frameStore: endFrame < startFrame."},
    {"src D crowd 1 2 4", "frameStore: Wrong mode."},
    {"src D crowd 1 2 -1", "frameStore: Wrong mode."},
    {"src D crowd 1 2 65540", "frameStore: Wrong mode."},  // 65540 is 4 in 16 bits
    {"time1 D crowd 1 2 0", "Can not get 'outPoints' plug"},
};

// Each call must fail, record exactly its one expected error, and leave the scratch folder empty.
TEST_F(DoZuPointsCache, RefusesBadCallsWithOneMessageInTheirOrder) {
    for (const BadCall& call : kBadCalls) {
        std::string args = call.args;
        // Replaces the D after each space with the quoted scratch folder, e.g. "src D crowd"
        // becomes "src \"<dir>\" crowd".
        for (std::size_t at; (at = args.find(" D")) != std::string::npos;)
            args.replace(at + 1, 1, quotedDir());
        // Cleared per call so that each call's errors are compared on their own.
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(bake(args)) << args;
        EXPECT_EQ(commandErrors(), std::vector<std::string>{call.message}) << args;
        EXPECT_TRUE(filesIn(dir.path()).empty()) << args;
    }
}

// Together with the refusal of 65540 above, shows that the mode is taken in 16 bits before its
// range is checked.
TEST_F(DoZuPointsCache, ModeIsHeldIn16Bits) {
    ASSERT_TRUE(bake("src " + quotedDir() + " crowd 1 1 65538"));  // 2 in 16 bits
    // fallof is in the full set but not in the base set that mode 2 writes (see
    // ModesFilterTheArraysByName), so its absence shows the mode acted as 2.
    EXPECT_EQ(fileOf(1).doubles.count("fallof"), 0u);
}

TEST_F(DoZuPointsCache, ReportsAFileItCannotCreateWithTheReason) {
    // A regular file used as the folder gives "Not a directory".
    writeBytes(dir / "plain", "a file");
    // A directory with the first frame's file name makes creating that file fail in an existing
    // folder.
    std::filesystem::create_directory(dir / "crowd_1.zuc");
    const struct {
        std::string folder, reason;
    } cases[] = {
        {"/nonexistent-folder", "No such file or directory"},
        {dir / "plain", "Not a directory"},
        {dir.path(), "Is a directory"},  // crowd_1.zuc is a folder there
    };
    // Every case fails on frame 1, and the message joins the folder, the file name and the
    // system's reason text.
    for (const auto& c : cases) {
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(bake("src \"" + c.folder + "\" crowd 1 2 0")) << c.folder;
        std::string folder = c.folder;
        // A slash is added only when the given folder lacks one; dir.path() already ends in '/',
        // so it is used as it is.
        if (folder.back() != '/') folder += '/';
        EXPECT_EQ(commandErrors(), std::vector<std::string>{"Can not create cache file: " + folder +
                                                            "crowd_1.zuc: " + c.reason});
    }
}

// A name is checked however long it is; one that makes the file's name too long for the file
// system fails as any file that cannot be created, leaving nothing behind.
TEST_F(DoZuPointsCache, ChecksCacheNamesOfAnyLength) {
    // The longest file name allowed in the scratch folder; for example, with 255 the longest name
    // is 255 - 6 = 249 characters, whose file name is exactly 255.
    const long nameMax = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    const std::string suffix = "_1.zuc";
    // Leaves room for at least one character of the name.
    ASSERT_GT(nameMax, long(suffix.size()));
    const std::string longest(std::size_t(nameMax) - suffix.size(), 'c');
    // Short valid forms plus the longest name that still fits; each must bake and leave exactly
    // its own file.
    for (const std::string& name : {std::string("crowd_v2"), std::string("C9_"), longest}) {
        ASSERT_TRUE(bake("src " + quotedDir() + " " + name + " 1 1 0")) << name.size();
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{name + suffix}) << name.size();
        // Removed so that the next name's check sees only its own file.
        std::filesystem::remove(dir / (name + suffix));
    }
    // One character over the limit, and a far longer name, both pass the name check and fail only
    // when the file is created.
    for (const std::string& name : {longest + "c", std::string(30000, 'c')}) {
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(bake("src " + quotedDir() + " " + name + " 1 1 0")) << name.size();
        EXPECT_EQ(commandErrors(),
                  std::vector<std::string>{"Can not create cache file: " + (dir / name) + suffix +
                                           ": File name too long"})
            << name.size();
        EXPECT_TRUE(filesIn(dir.path()).empty()) << "nor a temporary file";
    }
    // The trailing dot makes the name invalid, and the expected message shows that the
    // 30000-character name is quoted in full by the name check, not cut or refused for its length.
    const std::string malformed = std::string(30000, 'c') + ".";
    mayahost::clearRecordedMessages();
    EXPECT_FALSE(bake("src " + quotedDir() + " \"" + malformed + "\" 1 1 0"));
    EXPECT_EQ(commandErrors(),
              std::vector<std::string>{"Wrong cache name: '" + malformed + "'" + kCacheNameIs});
}

TEST_F(DoZuPointsCache, KeepsAReadOnlyFileAndReportsIt) {
    // The first bake gives a file to protect.
    ASSERT_TRUE(bake("src " + quotedDir() + " crowd 1 1 0"));
    const std::string file = dir / "crowd_1.zuc";
    const std::string before = readBytes(file);
    // Read-only for everyone, so creating the file again fails.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // With a different count, a second bake that got through would write different bytes, and the
    // byte comparison would show it.
    ASSERT_TRUE(run("setAttr src.count 200"));
    EXPECT_FALSE(bake("src " + quotedDir() + " crowd 1 1 0"));
    EXPECT_EQ(commandErrors(),
              std::vector<std::string>{"Can not create cache file: " + file + ": Permission denied"});
    // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing both binary files.
    EXPECT_TRUE(readBytes(file) == before);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"crowd_1.zuc"});
}

TEST_F(DoZuPointsCache, ReportsAPlugItCannotRead) {
    // src.fail makes the source's compute fail, so reading its outPoints fails during the bake.
    ASSERT_TRUE(run("setAttr src.fail 1"));
    // The failure is expected on stderr rather than among the recorded messages, so stderr is
    // captured around the bake.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bake("src " + quotedDir() + " crowd 1 2 0"));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        reported.find("ERROR in outPointsPlug.attribute.\n\ntestPointSource: asked to fail\n"),
        std::string::npos)
        << reported;
    // Failing on frame 1's read leaves no file at all.
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// ---- baking

TEST_F(DoZuPointsCache, WritesEachFrameOfTheRangeAsTheNodeGivesIt) {
    ASSERT_TRUE(bake("src " + quotedDir() + " crowd 1 3 0"));
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"crowd_1.zuc", "crowd_2.zuc", "crowd_3.zuc"}));
    // The bake steps the current time through 1, 2 and 3, and leaves it at 3.
    EXPECT_EQ(currentTime(), 3.0);
    EXPECT_EQ(messagesOf(Message::kInfo), std::vector<std::string>{"zuPointsCache completed"});
    EXPECT_TRUE(messagesOf(Message::kError).empty());
    for (int frame : {1, 2, 3}) {
        const CacheFrame file = fileOf(frame);
        // frameOf puts src's point set at the frame into the file's form, so every array must
        // match by name and content.
        const CacheFrame expected = frameOf(sourceAt(frame));
        EXPECT_EQ(file.ints, expected.ints) << frame;
        EXPECT_EQ(file.doubles, expected.doubles) << frame;
        EXPECT_EQ(file.vectors, expected.vectors) << frame;
    }
    // Three entries, one for each point at frame 2; ints are written unsigned, and the
    // zuPointsCache test reads 4294967295 back as -1.
    EXPECT_EQ(fileOf(2).ints.at("rotationType"),
              (std::vector<unsigned int>{4294967295u, 4294967295u, 4294967295u}));
}

TEST_F(DoZuPointsCache, ASecondBakeReplacesTheFilesReadableByOthers) {
    // With umask 022 a file created with default permissions comes out 0644; the old mask is
    // restored before any assertion can return early.
    const mode_t previousMask = umask(022);
    ASSERT_TRUE(bake("src " + quotedDir() + " crowd 1 2 0"));
    // Five points make the new files distinguishable from the old ones: 5 points × 3 floats gives
    // the 15 values checked below.
    ASSERT_TRUE(run("setAttr src.count 5"));
    const MStatus second = bake("src " + quotedDir() + " crowd 1 2 0");
    umask(previousMask);
    ASSERT_TRUE(second);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"crowd_1.zuc", "crowd_2.zuc"}));
    for (int frame : {1, 2}) {
        EXPECT_EQ(fileOf(frame).vectors, frameOf(sourceAt(frame)).vectors) << frame;
        EXPECT_EQ(fileOf(frame).vectors.at("position").size(), 15u) << frame;
        struct stat written;
        ASSERT_EQ(stat(cacheFrameFileName(dir / "crowd", frame).c_str(), &written), 0);
        // The replaced files carry the permission bits expected under umask 022, so others can
        // read them.
        EXPECT_EQ(written.st_mode & 0777, 0644u) << frame;
    }
}

TEST_F(DoZuPointsCache, NamesFilesAlikeWithOrWithoutATrailingSlash) {
    std::string withoutSlash = dir.path();
    // dir.path() ends in a slash; dropping it names the same folder without one.
    withoutSlash.pop_back();
    for (const std::string& path : {dir.path(), withoutSlash}) {
        // A negative frame is accepted and keeps its minus sign in the file name; both runs write
        // the same file, so exactly one remains.
        ASSERT_TRUE(bake("src \"" + path + "\" crowd -2 -2 0")) << path;
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"crowd_-2.zuc"}) << path;
    }
}

TEST_F(DoZuPointsCache, EmptyPathWritesIntoTheWorkingDirectory) {
    // getcwd with a null buffer allocates the string, which is freed after the directory is
    // restored.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The status is kept and the directory restored before any assertion, so a failure cannot
    // leave the process in the scratch folder.
    const MStatus status = bake("src \"\" crowd 4 4 0");
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_TRUE(status);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"crowd_4.zuc"});
}

// Gathers the array names of all three maps; a name present in two maps appears once.
std::set<std::string> namesIn(const CacheFrame& frame) {
    std::set<std::string> names;
    for (const auto& entry : frame.ints) names.insert(entry.first);
    for (const auto& entry : frame.doubles) names.insert(entry.first);
    for (const auto& entry : frame.vectors) names.insert(entry.first);
    return names;
}

TEST_F(DoZuPointsCache, ModesFilterTheArraysByName) {
    // Every array src gives; modes 0 and 1, and an omitted mode, keep all of them.
    const std::set<std::string> all = {"position",    "pointID",      "normal",       "fallof",
                                       "id",          "uv",           "triID",        "scale",
                                       "objectIndex", "aimDirection", "rotationType", "rotationRGB",
                                       "age",         "velocity",     "radius"};
    const std::set<std::string> base = {"position",     "id",           "scale", "objectIndex",
                                        "aimDirection", "rotationType", "age"};
    std::set<std::string> extended = base;
    // Mode 3 writes the base arrays plus these four.
    extended.insert({"triID", "rotationRGB", "uv", "normal"});
    const struct {
        const char* mode;
        std::set<std::string> names;
    } cases[] = {{"0", all}, {"1", all}, {"2", base}, {"3", extended}, {"", all}};
    for (const auto& c : cases) {
        // Each bake overwrites crowd_1.zuc in the same folder, so each check reads only its own
        // mode's output.
        ASSERT_TRUE(bake("src " + quotedDir() + " crowd 1 1 " + c.mode)) << "mode " << c.mode;
        EXPECT_EQ(namesIn(fileOf(1)), c.names) << "mode " << c.mode;
    }
}

TEST_F(DoZuPointsCache, AFailedWriteStopsTheBakeAndLeavesThePreviousFileWhole) {
    ASSERT_TRUE(bake("src " + quotedDir() + " crowd 1 1 0"));
    const std::string first = dir / "crowd_1.zuc";
    const std::string before = readBytes(first);
    // The child may write files of at most the first file's size plus 64 bytes; with 200 points
    // the new frame 1 goes past that, so the bake fails on its first write.
    const sceneTesting::ChildRun host =
        bakeWithFileSizeLimit(before.size() + 64, 200, "src " + quotedDir() + " crowd 1 3 0");
    // Exit code 1 shows the host ended on the command's error and was not killed by a signal.
    EXPECT_EQ(host.exitCode, 1) << "ended by signal " << host.signal;
    EXPECT_NE(host.err.find("// Error: Can not write cache file: " + first + ": File too large\n"),
              std::string::npos)
        << host.err;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"crowd_1.zuc"}) << "nor a temporary file";
    // The earlier frame 1 must be intact, byte for byte, even though its replacement failed
    // partway.
    EXPECT_TRUE(readBytes(first) == before) << "the earlier file is not whole";
}

TEST_F(DoZuPointsCache, InterruptionLeavesTheFramesWrittenAndFails) {
    // Asks the host to report an interrupt after 4 checks; of the range 1 to 10, only frames 1 to
    // 3 are then written, and time stops at 3.
    mayahost::requestInterruptAfterChecks(4);
    EXPECT_FALSE(bake("src " + quotedDir() + " crowd 1 10 0"));
    // Cleared so the request cannot reach later tests.
    mayahost::clearInterrupt();
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"crowd_1.zuc", "crowd_2.zuc", "crowd_3.zuc"}));
    EXPECT_EQ(commandErrors(), std::vector<std::string>{"Caching aborted"});
    EXPECT_EQ(currentTime(), 3.0);
}

}  // namespace
