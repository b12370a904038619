// scenehost run as its own process on scene scripts: files it writes and reads back, how a bad
// script stops, that a write that fails leaves nothing behind, and that limits on its files and
// its address space fail commands with messages instead of ending it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/PlyFile.h"
#include "sceneHostProcess.h"

namespace fs = std::filesystem;

namespace {

using Outcome = sceneTesting::ChildRun;

// Reads the whole file as raw bytes by streaming its buffer; a file that cannot be opened gives an
// empty string, which the comparisons then report as a mismatch.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps the bytes exactly as given; if the stream went bad, the failure is recorded
// with the path.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A fresh folder per test: scripts and captured output in root_, the files the scripts make in work_.
class SceneScriptTest : public ::testing::Test {
protected:
    // mkdtemp swaps the trailing XXXXXX for a unique name and creates the folder, writing into the
    // string it is given, so the buffer must be writable and root_ is read back from it. work_
    // sits inside root_, so scripts, which stay in root_, never show up in workListing.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sceneScriptXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        work_ = root_ / "work";
        fs::create_directory(work_);
    }
    // The error_code overload keeps a failed removal from throwing out of teardown; the read-only
    // file a test makes is still removed, since unlinking depends on the folder's permissions, not
    // the file's.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Writes the script and runs it with the test plug-ins on the plug-in path; with a
    // `fileSizeLimit`, no file the host writes may grow past that many bytes, and with an
    // `addressSpaceLimit` its address space may not grow past that many bytes.
    Outcome runScript(const std::string& name, const std::string& text,
                      rlim_t fileSizeLimit = RLIM_INFINITY,
                      rlim_t addressSpaceLimit = RLIM_INFINITY) {
        // The script goes in root_, not work_, so listings of work_ see only what the commands
        // wrote; reusing a name overwrites the earlier script.
        fs::path script = root_ / name;
        writeText(script, text);
        return sceneTesting::runSceneHost(SCENEHOST,
                                          {"--plugin-path", TEST_PLUGIN_DIR, script.string()},
                                          fileSizeLimit, "", addressSpaceLimit);
    }

    // Full path strings of every entry under work_, subfolders included, so they compare directly
    // with paths from at() and a stray temporary file anywhere in the tree changes the set.
    std::set<std::string> workListing() const {
        std::set<std::string> names;
        for (auto& entry : fs::recursive_directory_iterator(work_)) names.insert(entry.path().string());
        return names;
    }

    std::string at(const std::string& file) const { return (work_ / file).string(); }

    fs::path root_, work_;
};

// rfind with position 0 matches only at the start, so this keeps the lines that begin with prefix,
// in output order.
std::vector<std::string> linesWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

TEST_F(SceneScriptTest, ObjExportReadsBackWithTheSameCounts) {
    // A sphere of radius 2 is moved one unit along x, exported, and read back as a second node, so
    // both meshes can be printed and compared.
    Outcome run = runScript("roundTrip.mel",
                            "polySphere -r 2 -sx 12 -sy 8 -n ball;\n"
                            "setAttr ball.translate 1 0 0;\n"
                            "exportObj ball \"" + at("ball.obj") + "\";\n"
                            "importObj \"" + at("ball.obj") + "\" -n back;\n"
                            "getAttr ballShape.outMesh;\n"
                            "getAttr backShape.outMesh;\n"
                            "getAttr backShape.boundingBoxMin;\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each getAttr of an outMesh prints one line starting with "mesh: ", so exactly two are
    // expected, and the imported copy must match the first.
    std::vector<std::string> meshes = linesWith(run.out, "mesh: ");
    ASSERT_EQ(meshes.size(), 2u) << run.out;
    // 86 = 12 × 7 + 2 and 96 = 12 × 8, the counts for 12 subdivisions around and 8 along the
    // sphere.
    EXPECT_EQ(meshes[0], "mesh: 86 vertices, 96 polygons");
    EXPECT_EQ(meshes[1], meshes[0]);
    // The imported box's minimum, (1 − 2, −2, −2) = (−1, −2, −2), only appears if the export baked
    // the translate into the points; the newlines around it make it match a whole output line.
    EXPECT_TRUE(contains(run.out, "\n-1 -2 -2\n")) << "written in world space: " << run.out;
    // Only ball.obj is left in work_: writing it leaves no temporary file beside it.
    EXPECT_EQ(workListing(), std::set<std::string>{at("ball.obj")}) << "no temporary file is left";
}

TEST_F(SceneScriptTest, ExportPointsWritesEveryArrayOfThePointSet) {
    Outcome run = runScript("points.mel",
                            "loadPlugin graphTestPlugin;\n"
                            "createNode testAdder -n a;\n"
                            "setAttr a.count 3;\n"
                            "setAttr a.offset 0.5 0.25 -1;\n"
                            "exportPoints a.points \"" + at("points.ply") + "\";\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::size_t count = 0;
    std::vector<mayahost::PlyColumn> columns;
    std::string error;
    // readPly fills count and the columns in file order; on failure it returns false with a
    // message in error.
    ASSERT_TRUE(mayahost::readPly(at("points.ply"), count, columns, error)) << error;
    ASSERT_EQ(count, 3u);
    using Type = mayahost::PlyColumn::Type;
    // Expected columns in the order they must appear in the file, each with its type and one value
    // per point.
    struct Expected {
        const char* name;
        Type type;
        std::vector<double> values;
    } expected[] = {
        {"x", Type::kFloat, {0.5, 1.5, 2.5}},
        {"y", Type::kFloat, {0.25, 1.75, 3.25}},
        {"z", Type::kFloat, {-1, -1, -1}},
        {"velocity_x", Type::kFloat, {0, 0, 0}},
        {"velocity_y", Type::kFloat, {1.5, 1.5, 1.5}},
        {"velocity_z", Type::kFloat, {-1.5, -1.5, -1.5}},
        {"nx", Type::kFloat, {1, 0, 0}},  // the names point-cloud readers look for
        {"ny", Type::kFloat, {0, 1, 0}},
        {"nz", Type::kFloat, {0, 0, 1}},
        {"radius", Type::kDouble, {0.5, 1, 1.5}},
        {"id", Type::kInt, {0, 10, 20}},
    };
    // An extra or missing column fails here, before the loop indexes expected by the column
    // number.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const mayahost::PlyColumn& column = columns[i];
        EXPECT_EQ(column.name, expected[i].name) << "column " << i;
        EXPECT_EQ(column.type, expected[i].type) << column.name;
        std::vector<double> got = column.real;
        // Integer columns hold their values in integer rather than real; copying them into doubles
        // lets one exact comparison serve every column.
        if (column.type == Type::kInt) got.assign(column.integer.begin(), column.integer.end());
        EXPECT_EQ(got, expected[i].values) << column.name;
    }
}

TEST_F(SceneScriptTest, ABadScriptStopsAtItsLineAndSaysWhatIsWrong) {
    writeText(at("bad.obj"), "v 0 0 0\nv 1 oops 0\nv 0 1 0\nf 1 2 3\n");
    struct Case {
        const char* name;
        std::string statement;  // run on line 2, after a good line 1
        std::string says;
    } cases[] = {
        {"unknownCommand", "frobnicate 1 2;", "Cannot find procedure \"frobnicate\"."},
        {"unknownNodeType", "createNode noSuchType;", "Unknown object type: noSuchType"},
        {"unknownAttribute", "setAttr t.wobble 1;", "No attribute 'wobble' on t"},
        {"unknownNode", "setAttr nobody.translateX 1;", "No object matches name: nobody"},
        {"wrongValueType", "setAttr t.translateX banana;", "'banana' is not a valid value for 't.translateX'"},
        {"wrongValueCount", "setAttr t.translate 1 2;", "'t.translate' takes 3 value(s), 2 given"},
        {"valueBeyondDoubles", "setAttr t.translateX 1e999;",
         "setAttr: '1e999' is beyond the range of a number"},
        {"timeBeyondDoubles", "currentTime -1e999;",
         "currentTime: '-1e999' is beyond the range of a number"},
        {"flagBeyondDoubles", "polyPlane -w 1e999;",
         "polyPlane: -width: '1e999' is beyond the range of a number"},
        {"malformedValue", "setAttr t.translateX 1.2.3;",
         "setAttr: '1.2.3' is not a valid value for 't.translateX'"},
        {"malformedTime", "currentTime 2x;", "currentTime: needs a time, or -query"},
        {"malformedFlagValue", "polyPlane -w 2x;", "polyPlane: -width needs a number, not \"2x\""},
        {"missingFile", "importObj \"" + at("missing.obj") + "\";", "cannot read '" + at("missing.obj") + "'"},
        {"malformedObj", "importObj \"" + at("bad.obj") + "\";", at("bad.obj") + ":2: 'oops'"},
        {"endlessObj", "importObj \"/dev/zero\";", "cannot read '/dev/zero': it is not a regular file"},
        {"worldMeshBeyondFloats",
         "polyCube -n box; setAttr box.scale 1e39 1 1; exportObj box \"" + at("far.obj") + "\";",
         "boxShape.worldMesh: the world matrix moves points beyond the float range"},
        {"missingPlugin", "loadPlugin noSuchPlugin;", "\"noSuchPlugin\" was not found"},
        {"unterminatedString", "print \"oops;", "unterminated string"},
    };
    // Each case gets its own script named after it, so the location in the message also shows
    // which case ran.
    for (const Case& c : cases) {
        std::string name = std::string(c.name) + ".mel";
        Outcome run = runScript(name, "createNode transform -n t;\n" + c.statement + "\nprint \"after\\n\";\n");
        std::string script = (root_ / name).string();
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_TRUE(contains(run.err, c.says)) << c.name << ":\n" << run.err;
        EXPECT_TRUE(contains(run.err, script + " line 2: ")) << c.name << ":\n" << run.err;
        EXPECT_FALSE(contains(run.out, "after")) << c.name << ": nothing runs after the failure";
    }
}

TEST_F(SceneScriptTest, AFailedWriteLeavesNoFileBehind) {
    // Made read-only so that opening it for writing fails; its content is checked again at the
    // end.
    writeText(at("locked.obj"), "keep\n");
    fs::permissions(at("locked.obj"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(work_ / "folder");
    // Taken after the setup, so it holds locked.obj and folder; every failed run must leave
    // exactly this set.
    const std::set<std::string> before = workListing();
    struct Target {
        std::string path;
        const char* why;
    } targets[] = {
        {at("noSuchFolder/out.file"), "No such file or directory"},
        {at("locked.obj"), "read-only"},
        {at("folder"), "directory"},
    };
    // Two commands against three bad targets make six runs of the same script name, each
    // overwriting write.mel.
    for (const char* command : {"exportObj box", "exportPoints a.points"}) {
        for (const Target& t : targets) {
            Outcome run = runScript("write.mel",
                                    "loadPlugin graphTestPlugin;\n"
                                    "polyCube -n box;\n"
                                    "createNode testAdder -n a;\n" +
                                        std::string(command) + " \"" + t.path + "\";\n");
            // Exactly 1, the host's failure exit, not merely nonzero.
            EXPECT_EQ(run.exitCode, 1) << command << " " << t.path;
            EXPECT_TRUE(contains(run.err, "'" + t.path + "'")) << run.err;
            EXPECT_TRUE(contains(run.err, t.why)) << run.err;
            EXPECT_TRUE(contains(run.err, "write.mel line 4: ")) << run.err;
            // An unchanged listing means no partial or temporary file was left and noSuchFolder
            // was not created.
            EXPECT_EQ(workListing(), before) << command << " " << t.path;
        }
    }
    EXPECT_EQ(slurp(at("locked.obj")), "keep\n");
}

// Under a file size limit (ulimit -f) a write that outgrows it fails: the command says which file
// is too large, the host stops with its usual failure, and the file that was there is kept whole.
TEST_F(SceneScriptTest, AWritePastTheFileSizeLimitFailsAndLeavesTheFileWhole) {
    // The target exists with known content before every run, so what a failed write leaves can be
    // checked against it.
    const std::string target = at("kept.out");
    writeText(target, "kept\n");
    const std::set<std::string> before = workListing();
    for (const char* command : {"exportObj ball", "exportPoints a.points", "snapshotView"}) {
        Outcome run = runScript("limit.mel",
                                "loadPlugin graphTestPlugin;\n"
                                "polySphere -r 10 -sx 40 -sy 40 -n ball;\n"
                                "createNode testAdder -n a;\n"
                                "setAttr a.count 2000;\n" +
                                    std::string(command) + " \"" + target + "\";\n",
                                1024);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default; the signal in
        // the message shows when the host was ended that way instead of exiting with 1.
        EXPECT_EQ(run.exitCode, 1) << command << ": ended by signal " << run.signal;
        EXPECT_TRUE(contains(run.err, "'" + target + "': File too large")) << command << ":\n"
                                                                           << run.err;
        EXPECT_TRUE(contains(run.err, "limit.mel line 5: ")) << run.err;
        EXPECT_EQ(workListing(), before) << command << ": no temporary file is left";
        // The earlier content survives the failed write byte for byte.
        EXPECT_EQ(slurp(target), "kept\n") << command;
    }
}

// What ulimit -v takes: KiB.
constexpr rlim_t kibibytes(rlim_t count) { return count * 1024; }

// Under an address-space limit (ulimit -v) a snapshot is either written, the same as without
// the limit, or refused with a message before the renderer runs short: the host is never ended
// by a signal, nor left waiting. Under the lowest limits no context can be made (where starting
// the renderer's threads used to crash or hang); under the middle ones the picture is drawn, on
// the calling thread where the renderer's threads do not fit; the largest picture needs more
// than the highest limits leave.
TEST_F(SceneScriptTest, UnderAnAddressSpaceLimitASnapshotIsWrittenAsWithoutItOrRefused) {
    if (!sceneTesting::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "a sanitized host cannot run under an address-space limit";
    // Captures this for runScript and at; makes a square picture of size pixels with only the
    // address space limited and file sizes unlimited.
    auto snapshot = [&](const std::string& file, int size, rlim_t limit) {
        return runScript("snapshot.mel",
                         "snapshotView \"" + at(file) + "\" -w " + std::to_string(size) +
                             " -h " + std::to_string(size) + ";\n",
                         RLIM_INFINITY, limit);
    };
    // Reference picture made without any limit; every case that writes must produce exactly these
    // bytes.
    const Outcome unlimited = snapshot("unlimited.png", 64, RLIM_INFINITY);
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
    const std::string expected = slurp(at("unlimited.png"));

    struct Case {
        int size;
        rlim_t kib;
        const char* refusal;  // null: the snapshot is written
    };
    const Case cases[] = {
        {64, 250000, "snapshotView: no OpenGL context is available"},
        {64, 300000, "snapshotView: no OpenGL context is available"},
        {64, 450000, nullptr},
        {64, 600000, nullptr},
        {16384, 3000000, "snapshotView: not enough memory for a 16384x16384 image"},
        {16384, 3500000, "snapshotView: not enough memory for a 16384x16384 image"},
    };
    for (const Case& c : cases) {
        // Named after the limit; the limits in the table all differ, so no case reads a file
        // another case wrote.
        const std::string file = "limited" + std::to_string(c.kib) + ".png";
        // kibibytes turns KiB into bytes: 250000 KiB becomes 256,000,000 bytes.
        const Outcome run = snapshot(file, c.size, kibibytes(c.kib));
        const std::string label = std::to_string(c.size) + " under " + std::to_string(c.kib);
        // Whatever the outcome, the host must end by exiting, not by a signal, and within the
        // runner's wait.
        EXPECT_EQ(run.signal, 0) << label;
        EXPECT_FALSE(run.timedOut) << label;
        if (c.refusal) {
            EXPECT_EQ(run.exitCode, 1) << label << ":\n" << run.err;
            EXPECT_TRUE(contains(run.err, c.refusal)) << label << ":\n" << run.err;
            // A refused snapshot leaves no file, not even an empty one.
            EXPECT_FALSE(fs::exists(at(file))) << label;
        } else {
            EXPECT_EQ(run.exitCode, 0) << label << ":\n" << run.err;
            // EXPECT_TRUE on == keeps a mismatch from printing the bytes of both pictures; the
            // picture must equal the unlimited one exactly.
            EXPECT_TRUE(slurp(at(file)) == expected) << label;
        }
    }
}

// Scattering points over a sphere and weaving them under an address-space limit ends with the
// mesh, the same as without the limit, or with the command's failure reported: the threads the
// computes would start cannot end the host.
TEST_F(SceneScriptTest, UnderAnAddressSpaceLimitAScatterAndWeaveEndWithTheMeshOrAMessage) {
    if (!sceneTesting::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "a sanitized host cannot run under an address-space limit";
    // The script's twelfth line is the exportObj of the weaver's mesh, which the failure message
    // names.
    auto scatterAndWeave = [&](const std::string& file, rlim_t limit) {
        return runScript("weave.mel",
                         "loadPlugin pointSuite;\n"
                         "loadPlugin triWeaver;\n"
                         "polySphere -r 1 -sx 40 -sy 40 -n ball;\n"
                         "createNode zuScatterPoints -n sc;\n"
                         "connectAttr ballShape.outMesh sc.inMesh;\n"
                         "connectAttr ballShape.boundingBox sc.boundingBox;\n"
                         "setAttr sc.radius 0.02;\n"
                         "createNode zuTriWeaver -n wv;\n"
                         "connectAttr sc.outPoints wv.inPoints;\n"
                         "connectAttr ballShape.boundingBox wv.boundingBox;\n"
                         "setAttr wv.radius 0.02;\n"
                         "exportObj wv.outMesh \"" + at(file) + "\";\n",
                         RLIM_INFINITY, limit);
    };
    // Mesh written without a limit; a limited run that succeeds must write exactly this.
    const Outcome unlimited = scatterAndWeave("unlimited.obj", RLIM_INFINITY);
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
    const std::string expected = slurp(at("unlimited.obj"));

    // The test does not settle which limits succeed: each run may end either way, but only in one
    // of the two forms checked below.
    for (const rlim_t kib : {600000, 700000, 900000, 1000000, 3000000}) {
        const std::string file = "limited" + std::to_string(kib) + ".obj";
        const Outcome run = scatterAndWeave(file, kibibytes(kib));
        EXPECT_EQ(run.signal, 0) << kib;
        EXPECT_FALSE(run.timedOut) << kib;
        if (run.exitCode == 0) {
            EXPECT_TRUE(slurp(at(file)) == expected) << kib;
        } else {
            EXPECT_EQ(run.exitCode, 1) << kib << ":\n" << run.err;
            EXPECT_TRUE(contains(run.err, "weave.mel line 12: exportObj failed")) << kib << ":\n"
                                                                                << run.err;
            EXPECT_FALSE(fs::exists(at(file))) << kib;
        }
    }
}

}  // namespace
