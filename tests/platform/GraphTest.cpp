// The dependency graph as a plug-in sees it: attributes, dirty propagation, computes,
// connections, arrays and compounds, point-set data, the built-in nodes and plug-in loading.
// Most cases drive the "testAdder" node of tests/plugins/graphTestPlugin.cpp.
#include <gtest/gtest.h>
#include <maya/MDagPath.h>
#include <maya/MDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>
#include <mayahost/ComputeCount.h>
#include <mayahost/Messages.h>
#include <mayahost/Plugins.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph/Scene.h"
#include "plugins/Plugins.h"
#include "sceneTesting.h"

using mayahost::Message;
using mayahost::Scene;

namespace {

using sceneTesting::plugOf;
using sceneTesting::run;

// The value getAttr gives, as numbers (one for a scalar).
std::vector<double> values(const std::string& plug) {
    // Runs getAttr through MGlobal and copies whatever numbers come back into a vector, so a
    // scalar gives one element and a compound or matrix gives one per component. A failed command
    // is reported as a test failure, but the result is still returned, possibly empty.
    MDoubleArray result;
    MStatus status = MGlobal::executeCommand(("getAttr " + plug).c_str(), result);
    EXPECT_TRUE(status) << "getAttr " << plug << ": " << status.errorString();
    std::vector<double> out;
    for (unsigned i = 0; i < result.length(); ++i) out.push_back(result[i]);
    return out;
}

// Expects exactly one number. On an empty result it returns 0.0, so the caller's own comparison
// also fails instead of reading past the vector.
double value(const std::string& plug) {
    std::vector<double> v = values(plug);
    EXPECT_EQ(v.size(), 1u) << plug;
    return v.empty() ? 0.0 : v[0];
}

// Reads a string-valued plug through getAttr's MString overload. This reaches the command path,
// unlike MPlug::asString.
std::string text(const std::string& plug) {
    MString result;
    EXPECT_TRUE(MGlobal::executeCommand(("getAttr " + plug).c_str(), result)) << plug;
    return result.asChar();
}

// Resolves a node name to its MObject through a selection list. An unknown name records two
// expectation failures and returns a null MObject.
MObject nodeOf(const std::string& name) {
    MSelectionList list;
    MObject node;
    EXPECT_TRUE(list.add(name.c_str())) << name;
    EXPECT_TRUE(list.getDependNode(0, node)) << name;
    return node;
}

// Whether the graph holds node.attribute as needing evaluation, without evaluating it.
bool isDirty(const std::string& node, const std::string& attribute) {
    // Looks into the host scene directly, so asking never triggers a compute. A missing node or
    // attribute fails the test and answers false.
    mayahost::Node* n = Scene::current().findNode(node);
    const mayahost::Attribute* a = n ? n->type->findAttribute(attribute) : nullptr;
    EXPECT_TRUE(a) << node << "." << attribute;
    return a && Scene::current().isDirty(*n, a);
}

// The testAdder's "computes" attribute counts how often the sum was computed. It is read through
// getAttr and truncated to int.
int computes(const std::string& node) { return int(value(node + ".computes")); }

// A substring match over every recorded message of the given kind. A message of another kind never
// matches, even if its text does.
bool messageContains(Message::Kind kind, const std::string& part) {
    for (const Message& m : mayahost::recordedMessages())
        if (m.kind == kind && m.text.find(part) != std::string::npos) return true;
    return false;
}

// A shorthand for matching on errors only, used where a test needs to know only that some error
// names a value.
bool errorContains(const std::string& part) { return messageContains(Message::kError, part); }

// The base fixture for every graph test. It makes the test plug-in directory searchable, so that
// "loadPlugin graphTestPlugin" resolves by bare name.
class GraphTest : public sceneTesting::SceneTest {
protected:
    void SetUp() override {
        // The search path is added before the base SetUp runs, so the path is in place by the time
        // the scene is set up.
        sceneTesting::addTestPluginSearchPath();
        SceneTest::SetUp();
    }
};

// With graphTestPlugin loaded and testAdder nodes "a" and "b".
class AdderTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        // ASSERT here aborts SetUp, and gtest then skips the test body. A missing plug-in
        // therefore shows up as one setup failure, not as many value mismatches.
        ASSERT_TRUE(run("loadPlugin graphTestPlugin"));
        ASSERT_TRUE(run("createNode testAdder -n a; createNode testAdder -n b"));
        // Creating nodes can record messages. Clearing here lets each test inspect only what its
        // own commands produced.
        mayahost::clearRecordedMessages();
    }
};

// ---- attributes

TEST_F(AdderTest, NewNodesHoldTheDefaults) {
    // Each row pairs a plug with every number getAttr returns for it. A three-component compound
    // such as offset or settings.bias yields three values.
    struct Case {
        const char* plug;
        std::vector<double> expected;
    } cases[] = {
        {"a.input1", {1.5}}, {"a.input2", {2}}, {"a.offset", {0, 0, 0}}, {"a.mode", {0}},
        {"a.count", {3}},    {"a.gain", {1}},   {"a.settings.bias", {0, 0, 0}},
    };
    // Vectors compare exactly, so the component count is checked as well as the values.
    for (const Case& c : cases) EXPECT_EQ(values(c.plug), c.expected) << c.plug;
    EXPECT_EQ(text("a.label"), "none");
    // The same default is checked through MPlug::asString, so the command path and the plug path
    // must agree.
    EXPECT_EQ(plugOf("a.label").asString(), "none");
}

TEST_F(AdderTest, LimitsClampWhatSetAttrAndSetValueStore) {
    // Each command is followed by a read of the plug it targets. The rows show the clamps: input1
    // within -10..10, count no lower than 0, and offset's components within ±1, ±2 and ±3
    // respectively.
    struct Case {
        const char* command;
        const char* plug;
        std::vector<double> expected;
    } cases[] = {
        {"setAttr a.input1 50", "a.input1", {10}},
        {"setAttr a.input1 -50", "a.input1", {-10}},
        {"setAttr a.input1 4.25", "a.input1", {4.25}},
        {"setAttr a.input1 -1e-320", "a.input1", {-1e-320}},
        {"setAttr a.count -4", "a.count", {0}},
        {"setAttr a.offset 5 5 5", "a.offset", {1, 2, 3}},
        {"setAttr a.offset -5 -5 -5", "a.offset", {-1, -2, -3}},
        {"setAttr a.offset 0 0 0; setAttr a.offsetY 9", "a.offset", {0, 2, 0}},
        {"setAttr a.offsetZ -9", "a.offsetZ", {-3}},
    };
    // The rows run in order on the same node. The "offsetY 9" row first zeroes offset so that only
    // Y is clamped, giving {0, 2, 0}. The "offsetZ -9" row then leaves offset at {0, 2, -3}, which
    // the final check relies on.
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.command)) << c.command;
        EXPECT_EQ(values(c.plug), c.expected) << c.command;
    }

    MPlug input1 = plugOf("a.input1");
    // setValue is clamped like setAttr: 99 is stored as input1's upper limit, 10.
    EXPECT_TRUE(input1.setValue(99.0));
    EXPECT_EQ(input1.asDouble(), 10.0);
    // child(2) of offset is its Z component. A float write of -7 clamps to -3 and leaves X and Y
    // from the table rows unchanged.
    MPlug offsetZ = plugOf("a.offset").child(2);
    EXPECT_TRUE(offsetZ.setValue(-7.0f));
    EXPECT_EQ(offsetZ.asFloat(), -3.0f);
    EXPECT_EQ(values("a.offset"), (std::vector<double>{0, 2, -3}));
}

// A refused setAttr says why in one message led once by the command; the plug keeps its value.
TEST_F(AdderTest, ARefusedSetAttrSaysWhyOnceAndKeepsTheValue) {
    // The connection makes a.input1 refuse any setAttr, which the last row of the table exercises.
    ASSERT_TRUE(run("connectAttr b.sum a.input1"));
    struct Case {
        const char* command;
        const char* plug;
        std::string says;
    } cases[] = {
        {"setAttr a.input2 2147483648", "a.input2", "'2147483648' is out of the range of 'a.input2'"},
        {"setAttr a.input2 -2147483649", "a.input2", "'-2147483649' is out of the range of 'a.input2'"},
        {"setAttr a.count 1e300", "a.count", "'1e300' is out of the range of 'a.count'"},
        {"setAttr a.mode 40000", "a.mode", "'40000' is out of the range of 'a.mode'"},
        {"setAttr a.offset 1 abc 3", "a.offset", "'abc' is not a valid value for 'a.offset'"},
        {"setAttr a.offset 1 1e999 3", "a.offset", "'1e999' is beyond the range of a number"},
        {"setAttr a.input2 -1e999", "a.input2", "'-1e999' is beyond the range of a number"},
        {"setAttr a.offset 1 2", "a.offset", "'a.offset' takes 3 value(s), 2 given"},
        {"setAttr a.weights 1", "a.input2", "'a.weights' is an array: give an element index"},
        {"setAttr a.input1 0", "a.input1", "The attribute 'a.input1' is connected and cannot be set"},
    };
    for (const Case& c : cases) {
        // The value is captured before the failing command, so the end of the loop can show that
        // the refusal left the plug as it was.
        const std::vector<double> before = values(c.plug);
        // Messages are cleared per row so that "shown" counts only this command's errors.
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(run(c.command)) << c.command;
        int shown = 0;
        for (const Message& m : mayahost::recordedMessages()) {
            // Only errors carrying the "setAttr: " prefix are counted. Other error lines the same
            // command may record are not counted, so exactly one setAttr-led message must appear
            // per refusal.
            if (m.kind != Message::kError || m.text.find("setAttr: ") == std::string::npos) continue;
            ++shown;
            EXPECT_EQ(m.text, "setAttr: " + c.says) << c.command;
        }
        EXPECT_EQ(shown, 1) << c.command;
        EXPECT_EQ(values(c.plug), before) << c.command;
    }
    // The exact 32-bit bounds are accepted: -2147483648 for input2 and 2147483647 for count. One
    // past either bound is refused in the table above.
    ASSERT_TRUE(run("setAttr a.input2 -2147483648; setAttr a.count 2147483647"));
    EXPECT_EQ(value("a.input2"), -2147483648.0);
    EXPECT_EQ(value("a.count"), 2147483647.0);
}

// A number beyond an int arriving through a connection is read as the nearest int, with a
// warning: it is used, not refused.
TEST_F(AdderTest, AnIntInputBeyondItsRangeReadsAsTheNearestIntAndSaysSo) {
    // b.sum becomes 1.5 + 2 + 3e9 = 3000000003.5, which exceeds an int. a.input2 then reads as
    // 2147483647, and a.sum is 1.5 + 2147483647.
    ASSERT_TRUE(run("setAttr b.weights[0] 3e9; connectAttr b.sum a.input2"));
    EXPECT_EQ(value("a.sum"), 1.5 + 2147483647.0);
    EXPECT_TRUE(mayahost::hasMessage(
        Message::kWarning, "'input2' holds 3000000003.5, which its integer type cannot hold"));
    // The out-of-range read must be a warning only. No error message may mention it.
    EXPECT_FALSE(errorContains("holds")) << "not shown as an error";
}

// A number that reaches a whole-number plug through a connection reads alike in getAttr, in every
// plug read and in a compute: its whole part held within the plug's type, any number but 0 as
// true, NaN as 0. The plug passes that value on through a further connection. Only a number the
// plug's type cannot hold is shown, as a warning: a boolean holds any number.
TEST_F(GraphTest, AConnectedNumberReadsAlikeInGetAttrPlugReadsAndCompute) {
    // Both adder inputs are set to 0, so adder.sum equals whatever is written to adder.w[0] in
    // each row. The four testWhole plugs all take adder.sum.
    ASSERT_TRUE(
        run("loadPlugin graphTestPlugin; createNode testAdder -n adder; createNode testWhole -n w; "
            "createNode testWhole -n next; setAttr adder.input1 0; setAttr adder.input2 0"));
    for (const char* plug : {"w.int", "w.short", "w.enum", "w.bool"})
        ASSERT_TRUE(run(std::string("connectAttr adder.sum ") + plug)) << plug;
    // A second testWhole node takes the already-converted values onward. next.double reads w.int,
    // next.int reads w.enum, and next.short reads w.bool. The next.* expectations are therefore
    // the int, short and bool columns.
    ASSERT_TRUE(
        run("connectAttr w.int next.double; connectAttr w.enum next.int; "
            "connectAttr w.bool next.short"));
    // kAdderHuge and kAdderNan are ready-made commands from sceneTesting that give adder.sum an
    // infinite or NaN value.
    const std::string weight = "setAttr \"adder.w[0]\" ";
    const std::string inf = sceneTesting::kAdderHuge, nan = sceneTesting::kAdderNan;
    struct Case {
        std::string sum;  // makes adder.sum
        // Each row gives the expected reading for an int plug, for short and enum plugs (one
        // column), and for a bool plug.
        double asInt, asShort, asBool;
    } cases[] = {
        {weight + "3e9", 2147483647, 32767, 1},
        {weight + "-3e9", -2147483648.0, -32768, 1},
        {weight + "1e30", 2147483647, 32767, 1},
        {weight + "70000.9", 70000, 32767, 1},
        {weight + "-2.75", -2, -2, 1},
        {weight + "0.5", 0, 0, 1},
        {weight + "2", 2, 2, 1},
        {weight + "0", 0, 0, 0},
        {inf, 2147483647, 32767, 1},
        {nan, 0, 0, 0},
    };
    for (const Case& c : cases) {
        mayahost::clearRecordedMessages();
        ASSERT_TRUE(run(c.sum)) << c.sum;
        const struct {
            std::string plug;
            double expected;
        } reads[] = {{"w.int", c.asInt},      {"w.short", c.asShort},   {"w.enum", c.asShort},
                     {"w.bool", c.asBool},    {"next.double", c.asInt}, {"next.int", c.asShort},
                     {"next.short", c.asBool}};
        // Every plug is read six ways: getAttr, asDouble, asInt, asShort, asBool, and the
        // testWhole compute output named plug + "Read". All six must agree.
        for (const auto& [plug, expected] : reads) {
            MPlug read = plugOf(plug);
            EXPECT_EQ(value(plug), expected) << c.sum << " -> getAttr " << plug;
            EXPECT_EQ(read.asDouble(), expected) << c.sum << " -> asDouble " << plug;
            EXPECT_EQ(read.asInt(), expected) << c.sum << " -> asInt " << plug;
            // asShort saturates at the short range. An int plug holding 2147483647 therefore reads
            // 32767 through asShort while its other reads stay 2147483647.
            EXPECT_EQ(read.asShort(), std::clamp(expected, -32768.0, 32767.0))
                << c.sum << " -> asShort " << plug;
            EXPECT_EQ(read.asBool(), expected != 0) << c.sum << " -> asBool " << plug;
            // The "Read" output is computed by the node from its input, so this checks that the
            // value a compute sees matches what getAttr shows.
            EXPECT_EQ(value(plug + "Read"), expected) << c.sum << " -> compute " << plug;
        }
        const struct {
            const char* output;
            double expected;
        } otherReads[] = {{"w.intAsDouble", c.asInt},     {"w.shortAsDouble", c.asShort},
                          {"w.enumAsDouble", c.asShort},  {"w.boolAsDouble", c.asBool},
                          {"w.boolAsInt", c.asBool},      {"w.intAsFloat", float(c.asInt)},
                          {"next.intAsDouble", c.asShort}};
        for (const auto& [output, expected] : otherReads)
            EXPECT_EQ(value(output), expected) << c.sum << " -> compute " << output;
        // A bool holds any number, so no row may warn about 'bool'. Rows such as 3e9 still warn
        // about the int and short plugs.
        EXPECT_FALSE(messageContains(Message::kWarning, "'bool' holds")) << c.sum;
        // No row may produce any error, including the NaN and infinite ones.
        EXPECT_EQ(sceneTesting::messages(Message::kError), std::vector<std::string>()) << c.sum;
    }
}

// A handle on one component of a numeric compound holds that one number: reads of two or three
// numbers see it followed by zeros, never what lies past the store.
TEST(DataHandleTest, AComponentHandleReadsItsOneNumberThenZeros) {
    // Slot is built here without a node. Its four numbers are 1, 2, 3, 4, and dataHandleOf with
    // component 2 yields a handle on the third number, 3.
    mayahost::Slot slot;
    for (int i = 0; i < 4; ++i) slot.number[i] = i + 1;
    const MDataHandle third = mayahost::dataHandleOf(slot, nullptr, 2);
    EXPECT_EQ(third.asDouble(), 3.0);
    // The double3 view starts at the component and is padded with zeros. It gives {3, 0, 0}, not
    // {3, 4, …} from the neighbouring slots.
    const double3& d3 = third.asDouble3();
    EXPECT_EQ((std::vector<double>{d3[0], d3[1], d3[2]}), (std::vector<double>{3, 0, 0}));
    const double2& d2 = third.asDouble2();
    EXPECT_EQ((std::vector<double>{d2[0], d2[1]}), (std::vector<double>{3, 0}));
    EXPECT_EQ(third.asVector(), MVector(3, 0, 0));
    // asInt3 follows the same rule for ints: the component, then zeros.
    const int* i3 = third.asInt3();
    EXPECT_EQ((std::vector<int>{i3[0], i3[1], i3[2]}), (std::vector<int>{3, 0, 0}));
    // asDouble returns a writable reference into the slot. The next two checks show that the write
    // lands on number[2] alone and leaves number[3] at 4.
    third.asDouble() = 7;
    EXPECT_EQ(slot.number[2], 7.0) << "a write through asDouble reaches the store";
    EXPECT_EQ(slot.number[3], 4.0);
}

TEST_F(AdderTest, FlagsAreKeptAndGovernConnections) {
    // One row per attribute lists every flag MFnAttribute reports. "fail" is a hidden, write-only,
    // non-storable input, and "computes" is a hidden, read-only output.
    struct Flags {
        const char* name;
        bool readable, writable, storable, keyable, hidden, array, connectable;
    } table[] = {
        {"input1", true, true, true, true, false, false, true},
        {"fail", false, true, false, false, true, false, true},
        {"count", true, true, true, false, false, false, false},
        {"weights", true, true, true, false, false, true, true},
        {"sum", true, false, false, false, false, false, true},
        {"computes", true, false, false, false, true, false, true},
    };
    MFnDependencyNode node(nodeOf("a"));
    for (const Flags& f : table) {
        MStatus status;
        // node.attribute looks the attribute up by name on the node. If the name is unknown, the
        // status check stops this row before any flag is read.
        MFnAttribute attribute(node.attribute(f.name), &status);
        ASSERT_TRUE(status) << f.name;
        EXPECT_EQ(attribute.isReadable(), f.readable) << f.name;
        EXPECT_EQ(attribute.isWritable(), f.writable) << f.name;
        EXPECT_EQ(attribute.isStorable(), f.storable) << f.name;
        EXPECT_EQ(attribute.isKeyable(), f.keyable) << f.name;
        EXPECT_EQ(attribute.isHidden(), f.hidden) << f.name;
        EXPECT_EQ(attribute.isArray(), f.array) << f.name;
        EXPECT_EQ(attribute.isConnectable(), f.connectable) << f.name;
    }

    struct Connection {
        const char* source;
        const char* destination;
        bool allowed;
    } connections[] = {
        {"a.sum", "b.input1", true},
        {"a.fail", "b.input2", false},      // source not readable
        {"a.sum", "b.count", false},        // not connectable
        {"a.input1", "b.sum", false},       // destination not writable
        {"a.sum", "b.weights", false},      // an array needs an element
        {"a.sum", "b.weights[4]", true},
        {"a.labelOut", "b.input2", false},  // a string into a number
        {"a.labelOut", "b.label", true},
    };
    // Each connection is attempted on fresh destination plugs, so a refused row never interferes
    // with an allowed one. Only the returned status is compared.
    for (const Connection& c : connections) {
        MStatus status = run(std::string("connectAttr ") + c.source + " " + c.destination);
        EXPECT_EQ(bool(status), c.allowed) << c.source << " -> " << c.destination;
    }
    // A whole array plug is refused even for setAttr, with the same wording the refusal table
    // above expects.
    EXPECT_FALSE(run("setAttr a.weights 1"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "setAttr: 'a.weights' is an array: give an element index"));
}

// An output, or a child of a compound declared not writable, takes no value from a command.
TEST_F(AdderTest, CommandsSetNoAttributeDeclaredNotWritable) {
    // ScratchDir gives a temporary directory. The point file exported there from a.points is fed
    // back to importPoints as a write into that same non-writable output.
    sceneTesting::ScratchDir dir;
    const std::string file = dir / "points.ply";
    ASSERT_TRUE(run("polyCube -n box; exportPoints a.points \"" + file + "\""));
    struct Case {
        std::string command;
        const char* plug;
    } cases[] = {
        {"setAttr a.sum 5", "a.sum"},
        {"setAttr boxShape.boundingBoxMinX 4", "boxShape.boundingBoxMinX"},
        {"importPoints \"" + file + "\" a.points", "a.points"},
    };
    for (const Case& c : cases) {
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(run(c.command)) << c.command;
        // The expected message is prefixed by the command's name, taken as the text before the
        // first space: setAttr or importPoints.
        const std::string command = c.command.substr(0, c.command.find(' '));
        EXPECT_TRUE(mayahost::hasMessage(
            Message::kError,
            command + ": The attribute '" + c.plug + "' is not writable and cannot be set"))
            << c.command;
    }
    // After three refused writes, a.sum still has its default value 1.5 + 2 = 3.5, and the cube's
    // bound is still -0.5, half of polyCube's default unit width.
    EXPECT_EQ(value("a.sum"), 3.5);
    EXPECT_EQ(value("boxShape.boundingBoxMinX"), -0.5);
}

// ---- dirty propagation and computes

TEST_F(AdderTest, AttributeAffectsDecidesWhatAChangeDirties) {
    // Read every output once so that all start clean.
    for (const char* plug : {"a.sum", "a.labelOut", "a.scaled", "a.points"}) ASSERT_TRUE(run(std::string("getAttr ") + plug));
    // Each row lists which of the four outputs the command must leave dirty. These rows are the
    // affects relationships declared by testAdder.
    struct Case {
        const char* command;
        bool sum, labelOut, scaled, points;
    } cases[] = {
        {"setAttr a.input1 3", true, false, false, true},
        {"setAttr a.mode 1", true, true, false, false},
        {"setAttr a.label -type \"string\" x", false, true, false, false},
        {"setAttr a.count 5", false, false, false, true},
        {"setAttr a.weights[2] 1", true, false, true, false},
        {"setAttr a.gain 2", true, false, true, false},  // a child of settings
        {"setAttr a.biasY 1", true, false, true, false},  // a grandchild of settings
        {"setAttr a.offsetX 0.5", true, false, false, true},
    };
    // Rows run in order on one node. The expected values at the end accumulate every row's change.
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.command)) << c.command;
        EXPECT_EQ(isDirty("a", "sum"), c.sum) << c.command;
        EXPECT_EQ(isDirty("a", "labelOut"), c.labelOut) << c.command;
        EXPECT_EQ(isDirty("a", "scaled"), c.scaled) << c.command;
        EXPECT_EQ(isDirty("a", "points"), c.points) << c.command;
        // Every output is read again after the checks, so the next row starts with all four clean
        // and sees only its own dirtying. scaled is an array, so one element is read.
        for (const char* plug : {"a.sum", "a.labelOut", "a.scaled[2]", "a.points"})
            ASSERT_TRUE(run(std::string("getAttr ") + plug));
    }
    // The expression traces the settings made above. mode 1 combines input1 3 with input2 2 as
    // 3*2, offsetX adds 0.5, weights[2] adds 1, gain multiplies by 2, and biasY adds 1. The result
    // is 14.
    EXPECT_DOUBLE_EQ(value("a.sum"), ((3.0 * 2 + 0.5) + 1) * 2 + 1);
    EXPECT_EQ(text("a.labelOut"), "[x]*");
    // scaled[2] is weights[2] 1 times gain 2.
    EXPECT_EQ(value("a.scaled[2]"), 2.0);
}

TEST_F(AdderTest, ComputeRunsOncePerPullAndOnlyWhenDirty) {
    // "computes" is never computed (kUnknownParameter): it reads back what the sum's compute stored.
    EXPECT_EQ(computes("a"), 0);
    // The first read computes the sum: 1.5 + 2 = 3.5, and the counter goes to 1.
    EXPECT_EQ(value("a.sum"), 3.5);
    EXPECT_EQ(computes("a"), 1);
    // A second getAttr and an MPlug read both find the plug clean, so the counter stays at 1.
    EXPECT_EQ(value("a.sum"), 3.5);
    EXPECT_EQ(plugOf("a.sum").asDouble(), 3.5);
    EXPECT_EQ(computes("a"), 1) << "a clean output is not computed again";

    // Three inputs are set in one command. Only a later pull computes, and only once.
    ASSERT_TRUE(run("setAttr a.input1 2; setAttr a.input2 5; setAttr a.count 9"));
    EXPECT_EQ(computes("a"), 1) << "setting inputs computes nothing";
    // count does not affect sum, so the recomputed value is input1 + input2 = 2 + 5.
    EXPECT_EQ(value("a.sum"), 7.0);
    EXPECT_EQ(computes("a"), 2) << "several changes, one compute";
    // points and labelOut have computes of their own, which must not touch the sum's counter.
    ASSERT_TRUE(run("getAttr a.points; getAttr a.labelOut"));
    EXPECT_EQ(computes("a"), 2) << "other outputs do not compute the sum";
}

TEST_F(AdderTest, ChangesTravelDownAChainOfConnections) {
    // This builds a chain a → b → c through input1. Each node adds its own input2 of 2, so c.sum =
    // 3.5 + 2 + 2 = 7.5, and each node computes once.
    ASSERT_TRUE(run("createNode testAdder -n c; connectAttr a.sum b.input1; connectAttr b.sum c.input1"));
    EXPECT_EQ(value("c.sum"), 3.5 + 2 + 2);
    EXPECT_EQ(computes("a"), 1);
    EXPECT_EQ(computes("b"), 1);
    EXPECT_EQ(computes("c"), 1);

    // Raising a.input2 to 4 must dirty every plug downstream before any read. The one pull of
    // c.sum then recomputes all three: 5.5, 7.5, 9.5.
    ASSERT_TRUE(run("setAttr a.input2 4"));
    const std::vector<std::pair<const char*, const char*>> downstream = {
        {"a", "sum"}, {"b", "input1"}, {"b", "sum"}, {"c", "input1"}, {"c", "sum"}};
    for (auto [node, attribute] : downstream) EXPECT_TRUE(isDirty(node, attribute)) << node << "." << attribute;
    EXPECT_EQ(value("c.sum"), 5.5 + 2 + 2);
    EXPECT_EQ(computes("a"), 2);
    EXPECT_EQ(computes("b"), 2);
    EXPECT_EQ(computes("c"), 2);

    // A change at the chain's end dirties only c. c.sum = c.input1 7.5 + 10 = 17.5, and a and b
    // keep their counts.
    ASSERT_TRUE(run("setAttr c.input2 10"));
    EXPECT_FALSE(isDirty("b", "sum")) << "nothing flows upstream";
    EXPECT_EQ(value("c.sum"), 7.5 + 10);
    EXPECT_EQ(computes("a"), 2);
    EXPECT_EQ(computes("b"), 2);
    EXPECT_EQ(computes("c"), 3);

    // While connected, c.input1 refuses a set.
    EXPECT_FALSE(run("setAttr c.input1 0"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError,
                                     "setAttr: The attribute 'c.input1' is connected and cannot be set"));
    // After the disconnect, c.input1 keeps 7.5. It can then be set to 1, giving c.sum = 1 + 10 =
    // 11. Changing a.input2 no longer reaches c.
    ASSERT_TRUE(run("disconnectAttr b.sum c.input1"));
    EXPECT_EQ(value("c.input1"), 7.5) << "the input keeps the last value that came through";
    ASSERT_TRUE(run("setAttr a.input2 0; setAttr c.input1 1"));
    EXPECT_EQ(value("c.sum"), 11.0);
}

// The cut keeps the value current at that moment, even one that no read has pulled yet.
TEST_F(AdderTest, ADisconnectedInputKeepsTheSourcesValueAtTheCut) {
    ASSERT_TRUE(run("connectAttr a.sum b.input1"));
    EXPECT_EQ(value("b.sum"), 3.5 + 2);
    // a.input2 changes and the connection is cut in the same command, before any read. b.input1
    // must still receive the current 1.5 + 4 = 5.5.
    ASSERT_TRUE(run("setAttr a.input2 4; disconnectAttr a.sum b.input1"));
    EXPECT_EQ(value("b.input1"), 5.5);
    EXPECT_EQ(value("b.sum"), 5.5 + 2);
    // After the cut, b.input1 stays 5.5 even though a.sum would now be 7.5.
    ASSERT_TRUE(run("setAttr a.input2 6"));
    EXPECT_EQ(value("b.input1"), 5.5) << "nothing comes through after the cut";
}

// A second connection into an input is refused with the connection it would replace, unless
// forced; the same connection twice is refused too.
TEST_F(AdderTest, ASecondConnectionIntoAnInputIsRefusedUnlessForced) {
    // c.sum = 1.5 + 7 = 8.5, which b.input1 takes only once the forced connection replaces a.sum.
    ASSERT_TRUE(run("createNode testAdder -n c; setAttr c.input2 7; connectAttr a.sum b.input1"));
    const struct {
        const char* command;
        const char* says;
    } refusals[] = {
        {"connectAttr c.sum b.input1",
         "connectAttr: 'b.input1' already has an incoming connection from 'a.sum'"},
        {"connectAttr a.sum b.input1", "connectAttr: 'a.sum' is already connected to 'b.input1'"},
    };
    // Messages are cleared per refusal, so each expected text must come from its own command.
    for (const auto& r : refusals) {
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(run(r.command)) << r.command;
        EXPECT_TRUE(mayahost::hasMessage(Message::kError, r.says)) << r.command;
    }
    EXPECT_EQ(value("b.input1"), 3.5) << "the first connection stays";
    // With -f, c.sum replaces a.sum as the source.
    ASSERT_TRUE(run("connectAttr -f c.sum b.input1"));
    EXPECT_EQ(value("b.input1"), 1.5 + 7);
}

TEST_F(AdderTest, AFailingComputeKeepsThePreviousOutput) {
    MPlug sum = plugOf("a.sum");
    // This first read computes the sum as 3.5 and puts the counter at 1.
    EXPECT_EQ(sum.asDouble(), 3.5);
    ASSERT_TRUE(run("setAttr a.input1 5; setAttr a.fail on"));

    double got = 0;
    // getValue fails while "fail" is on. The double it fills must still hold the last good sum,
    // 3.5, not the 5 + 2 that the failed compute might have written.
    MStatus status = sum.getValue(got);
    EXPECT_FALSE(status);
    EXPECT_EQ(got, 3.5) << "not what the failed compute wrote";
    EXPECT_FALSE(run("getAttr a.sum"));
    EXPECT_TRUE(errorContains("a.sum")) << "the failure names the plug";
    // Count: the first read is 1, the failing getValue is 2, and the failing getAttr is 3. The
    // output stays dirty after each failure, so each pull retries.
    EXPECT_EQ(computes("a"), 3) << "a failed output stays dirty and is tried again on each pull";

    ASSERT_TRUE(run("setAttr a.fail off"));
    // With the failure cleared, the next pull succeeds: 5 + 2 = 7.
    EXPECT_EQ(value("a.sum"), 7.0);
    EXPECT_TRUE(sum.getValue(got));
    EXPECT_EQ(got, 7.0);
}

TEST_F(AdderTest, ADownstreamNodeCatchesUpOnceAFailedComputeSucceeds) {
    ASSERT_TRUE(run("connectAttr a.sum b.input1"));
    // b takes a.sum through input1. The first read gives 3.5 + 2.
    EXPECT_EQ(value("b.sum"), 3.5 + 2);
    ASSERT_TRUE(run("setAttr a.input1 5; setAttr a.fail on"));
    // Reading b.input1 pulls the failing a.sum and fails.
    EXPECT_FALSE(run("getAttr b.input1"));
    // b.sum still evaluates, using the 3.5 that a.sum kept.
    EXPECT_EQ(value("b.sum"), 3.5 + 2) << "made from the value a.sum kept";
    ASSERT_TRUE(run("setAttr a.fail off"));
    // Once a.sum computes 7, b.sum follows with 7 + 2.
    EXPECT_EQ(value("b.sum"), 7 + 2.0);
}

TEST_F(GraphTest, ANodeThatForgetsSetCleanIsComputedAgainOnEveryRead) {
    // testEcho copies "value" to two outputs. "kept" is marked clean by its compute and
    // "forgotten" is not, which the counts below show.
    ASSERT_TRUE(run("loadPlugin graphTestPlugin; createNode testEcho -n e; setAttr e.value 4"));
    MPlug kept = plugOf("e.kept"), forgotten = plugOf("e.forgotten");
    // Over three reads, "kept" computes once. "forgotten" computes on every read, so its count
    // equals the read number.
    for (unsigned read = 1; read <= 3; ++read) {
        EXPECT_EQ(value("e.kept"), 4.0);
        EXPECT_EQ(value("e.forgotten"), 4.0);
        EXPECT_EQ(mayahost::computeCount(kept), 1u) << "read " << read;
        EXPECT_EQ(mayahost::computeCount(forgotten), read) << "read " << read;
    }
    // A change to value dirties "kept", so it computes a second time.
    ASSERT_TRUE(run("setAttr e.value 5"));
    EXPECT_EQ(value("e.kept"), 5.0);
    EXPECT_EQ(mayahost::computeCount(kept), 2u);

    // What is made from a plug left dirty is not current either, and follows its changes.
    ASSERT_TRUE(run("createNode testEcho -n f; connectAttr e.forgotten f.value"));
    // f.value comes from the always-dirty e.forgotten, so f.kept is recomputed on each of the two
    // reads below, giving a count of 2.
    MPlug downstream = plugOf("f.kept");
    EXPECT_EQ(value("f.kept"), 5.0);
    EXPECT_EQ(value("f.kept"), 5.0);
    EXPECT_EQ(mayahost::computeCount(downstream), 2u);
    ASSERT_TRUE(run("setAttr e.value 6"));
    EXPECT_EQ(value("f.kept"), 6.0);
}

// ---- long chains and cycles

// Names of testAdder nodes n0..n(count-1), each one's sum feeding the next one's input1.
void buildAdderChain(int count) {
    // Node n0 starts with input1 1.5 and input2 2, so n0.sum is 3.5, and each later node adds its
    // own input2 of 2.
    ASSERT_TRUE(run("createNode testAdder -n n0"));
    // ASSERT in this void helper returns from the helper only. The calling test then goes on with
    // a shorter chain.
    for (int i = 1; i < count; ++i) {
        std::string node = "n" + std::to_string(i);
        ASSERT_TRUE(run("createNode testAdder -n " + node + "; connectAttr n" + std::to_string(i - 1) + ".sum " + node +
                        ".input1"));
    }
}

TEST_F(AdderTest, AChainOfFiftyThousandNodesEvaluatesToItsEnd) {
    const int count = 50000;
    buildAdderChain(count);
    const std::string last = "n" + std::to_string(count - 1);
    // The last sum is 3.5 + 2 × 49999 = 100001.5. It is reached by one read, and the first, middle
    // and last nodes each compute exactly once.
    EXPECT_EQ(value(last + ".sum"), 3.5 + 2.0 * (count - 1));
    for (const std::string& node : {std::string("n0"), std::string("n25000"), last})
        EXPECT_EQ(mayahost::computeCount(plugOf(node + ".sum")), 1u) << node;

    // n0.input2 3 makes n0.sum 4.5, and that change must dirty the node 49999 links away. The
    // middle node then reads 4.5 + 2 × 25000.
    ASSERT_TRUE(run("setAttr n0.input2 3"));
    EXPECT_TRUE(isDirty(last, "sum"));
    EXPECT_EQ(value(last + ".sum"), 4.5 + 2.0 * (count - 1));
    EXPECT_EQ(value("n25000.sum"), 4.5 + 2.0 * 25000);
    EXPECT_EQ(mayahost::computeCount(plugOf(last + ".sum")), 2u);
}

// Each level is parented under the previous one with translateX 1, so the bottom's world X
// translation is the depth.
TEST_F(GraphTest, AHierarchyFiftyThousandDeepHasItsWorldMatrixAndIsDeleted) {
    const int depth = 50000;
    ASSERT_TRUE(run("createNode transform -n level0; setAttr level0.translateX 1"));
    for (int i = 1; i < depth; ++i)
        ASSERT_TRUE(run("createNode transform -n level" + std::to_string(i) + " -p level" + std::to_string(i - 1) +
                        "; setAttr level" + std::to_string(i) + ".translateX 1"));
    const std::string bottom = "level" + std::to_string(depth - 1);
    // Element 12 of the flattened 4×4 world matrix is the X translation (row 3, column 0). It is
    // 50000 here, and 50001 once level0 moves to 2.
    EXPECT_EQ(values(bottom + ".worldMatrix[0]")[12], double(depth));
    ASSERT_TRUE(run("setAttr level0.translateX 2"));
    EXPECT_EQ(values(bottom + ".worldMatrix[0]")[12], depth + 1.0);
    // Deleting the root must take all 50000 descendants with it.
    ASSERT_TRUE(run("delete level0"));
    EXPECT_EQ(Scene::current().findNode(bottom), nullptr);
}

TEST_F(AdderTest, AConnectionThatClosesACycleIsMadeWithAWarning) {
    // The expected warning text, in full, for a connection from source to destination that closes
    // a cycle.
    auto warning = [](const std::string& source, const std::string& destination) {
        return "connectAttr: connecting '" + source + "' to '" + destination +
               "' closes a cycle; the plugs of the cycle may not evaluate as expected";
    };
    struct Case {
        // An empty warning means the commands must record no message of any kind.
        const char* commands;
        std::string warning;  // empty: none
    } cases[] = {
        {"connectAttr a.sum a.input1", warning("a.sum", "a.input1")},
        {"connectAttr a.sum b.input1; connectAttr b.sum a.weights[3]", warning("b.sum", "a.weights[3]")},
        {"connectAttr a.scaled[0] b.weights[0]; connectAttr b.scaled[1] a.weights[5]",
         warning("b.scaled[1]", "a.weights[5]")},
        {"connectAttr a.sum b.input1; connectAttr a.labelOut b.label", ""},
        {"connectAttr a.sum b.input1; connectAttr b.labelOut a.label", ""},  // labelOut is not made from input1
    };
    for (const Case& c : cases) {
        // Each row deletes and recreates a and b, so no connection from an earlier row can take
        // part in the cycle check.
        ASSERT_TRUE(run("delete a b; createNode testAdder -n a; createNode testAdder -n b"));
        mayahost::clearRecordedMessages();
        EXPECT_TRUE(run(c.commands)) << c.commands;
        const auto& messages = mayahost::recordedMessages();
        if (c.warning.empty()) {
            EXPECT_TRUE(messages.empty()) << c.commands << ": " << (messages.empty() ? "" : messages[0].text);
        } else {
            // Exactly one message may appear, and it must be a warning. The connection is still
            // made, since run succeeded.
            ASSERT_EQ(messages.size(), 1u) << c.commands;
            EXPECT_EQ(messages[0].kind, Message::kWarning);
            EXPECT_EQ(messages[0].text, c.warning);
        }
    }
}

// Past the depth at which a chain is evaluated from its far end, a plug that stays dirty is
// still computed once per read, not once per reader: a long chain below a node that forgets
// setClean, and a long cycle.
TEST_F(GraphTest, ALongChainOverADirtyPlugComputesEachPlugOncePerRead) {
    const int count = 120;
    // e1.value takes e0.forgotten, which stays dirty. Every later node takes the previous node's
    // "kept". The chain is 120 nodes long, past the depth at which a chain is evaluated from its
    // far end, per the test's comment.
    ASSERT_TRUE(run("loadPlugin graphTestPlugin; createNode testEcho -n e0; setAttr e0.value 2"));
    for (int i = 1; i < count; ++i) {
        const std::string from = i == 1 ? "e0.forgotten" : "e" + std::to_string(i - 1) + ".kept";
        ASSERT_TRUE(run("createNode testEcho -n e" + std::to_string(i) + "; connectAttr " + from + " e" +
                        std::to_string(i) + ".value"));
    }
    const std::string last = "e" + std::to_string(count - 1) + ".kept";
    // One read of the last plug computes e0.forgotten once and the last "kept" once, not once per
    // node reading through the chain.
    EXPECT_EQ(value(last), 2.0);
    EXPECT_EQ(mayahost::computeCount(plugOf("e0.forgotten")), 1u);
    EXPECT_EQ(mayahost::computeCount(plugOf(last)), 1u);

    // Feeding the last output back into e0.value closes a cycle of all 120 nodes. e60 is a node in
    // the middle of that cycle.
    ASSERT_TRUE(run("connectAttr " + last + " e0.value"));  // now a cycle of `count` nodes
    const unsigned before = mayahost::computeCount(plugOf("e60.kept"));
    value(last);
    // A read of the cycle's end computes the middle plug exactly once more.
    EXPECT_EQ(mayahost::computeCount(plugOf("e60.kept")), before + 1);
}

TEST_F(AdderTest, ACycleIsEvaluatedOncePerReadFromTheValuesItHeld) {
    // This makes a two-node cycle in which a.sum feeds b.input1 and b.sum feeds a.input1.
    ASSERT_TRUE(run("connectAttr a.sum b.input1; connectAttr b.sum a.input1"));
    // a.sum is read back inside its own evaluation: b is made from the value it held (0).
    EXPECT_EQ(value("a.sum"), 0 + 2 + 2.0);
    EXPECT_EQ(computes("a"), 1);
    EXPECT_EQ(computes("b"), 1);
    // Second read: b.sum = 4 + 2 = 6, and a.sum = 6 + 2 = 8.
    EXPECT_EQ(value("a.sum"), 4 + 2 + 2.0) << "a cycle stays dirty: each read goes round once";
    EXPECT_EQ(computes("a"), 2);
    ASSERT_TRUE(run("setAttr a.input2 10"));
    // Reading b.sum pulls a.sum, which is made from the held b.sum 6 plus the new input2 10,
    // giving 16. Then b.sum = 16 + 2 = 18.
    EXPECT_EQ(value("b.sum"), 6 + 10 + 2.0) << "b.sum pulls a.sum, which is made from the b.sum held (6)";

    // Breaking the loop and setting a.input1 to 1 gives a.sum = 11 and b.sum = 13. With the cycle
    // open, a second read computes nothing new.
    ASSERT_TRUE(run("disconnectAttr b.sum a.input1; setAttr a.input1 1"));
    EXPECT_EQ(value("b.sum"), 1 + 10 + 2.0);
    int computed = computes("a");
    EXPECT_EQ(value("b.sum"), 13.0);
    EXPECT_EQ(computes("a"), computed) << "the cycle is open again: its plugs stay clean";
}

// ---- arrays and compounds

TEST_F(AdderTest, ArrayElementsByLogicalIndexReachTheCompute) {
    MPlug weights = plugOf("a.weights");
    ASSERT_TRUE(weights.isArray());
    EXPECT_EQ(weights.numElements(), 0u);
    // Elements are created by logical index, out of order and sparsely. The plug has 7, 2 and then
    // 40, which the command below adds.
    ASSERT_TRUE(weights.elementByLogicalIndex(7).setValue(4.0));
    ASSERT_TRUE(weights.elementByLogicalIndex(2).setValue(1.5));
    ASSERT_TRUE(run("setAttr a.weights[40] -1; setAttr a.gain 2"));

    // Three elements exist. Their logical indices come back sorted, and physical index 1 is
    // logical 7.
    EXPECT_EQ(weights.numElements(), 3u);
    MIntArray indices;
    weights.getExistingArrayAttributeIndices(indices);
    EXPECT_EQ(*mayahost::arrayStorage(indices), (std::vector<int>{2, 7, 40}));
    MPlug second = weights.elementByPhysicalIndex(1);
    EXPECT_TRUE(second.isElement());
    EXPECT_EQ(second.logicalIndex(), 7u);
    EXPECT_EQ(second.asDouble(), 4.0);
    EXPECT_EQ(second.array(), weights);
    MStatus status;
    // input1 is not an array, so asking it for an element fails through the status.
    plugOf("a.input1").elementByLogicalIndex(0, &status);
    EXPECT_FALSE(status);

    // scaled is built with MArrayDataBuilder from an MArrayDataHandle walk over weights.
    MPlug scaled = plugOf("a.scaled");
    // scaled has one element for each weights element, with the same logical indices. Each element
    // is weights × gain 2: 1.5 → 3, 4 → 8, -1 → -2.
    EXPECT_EQ(scaled.evaluateNumElements(), 3u);
    MIntArray built;
    scaled.getExistingArrayAttributeIndices(built);
    EXPECT_EQ(*mayahost::arrayStorage(built), (std::vector<int>{2, 7, 40}));
    EXPECT_EQ(value("a.scaled[2]"), 3.0);
    EXPECT_EQ(value("a.scaled[7]"), 8.0);
    EXPECT_EQ(value("a.scaled[40]"), -2.0);
    // a.sum = (input1 + input2 3.5 + weights 1.5 + 4 - 1) × gain 2 = 16.
    EXPECT_EQ(value("a.sum"), (3.5 + 4.5) * 2);
}

TEST_F(AdderTest, CompoundChildrenArePlugsOfTheirOwn) {
    MPlug settings = plugOf("a.settings");
    ASSERT_TRUE(settings.isCompound());
    ASSERT_EQ(settings.numChildren(), 2u);
    // settings has gain as child 0 and bias as child 1. bias is itself a compound, so biasY is a
    // grandchild.
    MPlug bias = settings.child(1);
    EXPECT_TRUE(bias.isChild());
    EXPECT_TRUE(bias.isCompound());
    EXPECT_EQ(bias.parent(), settings);
    MPlug biasY = bias.child(1);
    EXPECT_EQ(biasY.parent(), bias);
    // The grandchild is the same plug whether reached by child(), by the full dotted path or by
    // its short name alone.
    EXPECT_EQ(biasY, plugOf("a.settings.bias.biasY"));
    EXPECT_EQ(biasY, plugOf("a.biasY"));

    ASSERT_TRUE(biasY.setValue(0.25));
    ASSERT_TRUE(settings.child(0).setValue(3.0));
    EXPECT_EQ(values("a.bias"), (std::vector<double>{0, 0.25, 0}));
    EXPECT_EQ(value("a.gain"), 3.0);
    // gain 3 scales 3.5, and biasY adds 0.25: 10.75.
    EXPECT_EQ(value("a.sum"), 3.5 * 3 + 0.25);

    // A numeric child of a built-in: translateX is one component of translate.
    ASSERT_TRUE(run("createNode transform -n t"));
    MPlug translate = plugOf("t.translate");
    ASSERT_EQ(translate.numChildren(), 3u);
    // translate's child 0 is X. The short name tz addresses Z, and Y keeps its default 0.
    ASSERT_TRUE(translate.child(0).setValue(4.0));
    ASSERT_TRUE(run("setAttr t.tz -1"));
    EXPECT_EQ(values("t.translate"), (std::vector<double>{4, 0, -1}));
    EXPECT_EQ(plugOf("t.translateZ").asDouble(), -1.0);
}

// ---- point-set data

TEST_F(GraphTest, ArrayAttrsDataCreatesArraysOnDemandAndSharesThem) {
    MFnArrayAttrsData fn;
    MObject data = fn.create();
    MFnArrayAttrsData::Type kind;
    // An absent name answers false and sets the type to kInvalid.
    EXPECT_FALSE(fn.checkArrayExist("position", kind));
    EXPECT_EQ(kind, MFnArrayAttrsData::kInvalid);

    // Each typed accessor creates the named array if it is missing. Three arrays now exist.
    MVectorArray position = fn.vectorArray("position");
    MDoubleArray radius = fn.doubleArray("radius");
    MIntArray id = fn.intArray("id");
    struct Case {
        const char* name;
        MFnArrayAttrsData::Type kind;
        int code;
    } cases[] = {{"position", MFnArrayAttrsData::kVectorArray, 1},
                 {"radius", MFnArrayAttrsData::kDoubleArray, 2},
                 {"id", MFnArrayAttrsData::kIntArray, 3}};
    // The type codes are 1 for vector, 2 for double and 3 for int arrays.
    for (const Case& c : cases) {
        EXPECT_TRUE(fn.checkArrayExist(c.name, kind)) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(int(kind), c.code) << c.name;
    }
    EXPECT_EQ(fn.list().length(), 3u);

    // Appending through the arrays handed out changes the data.
    position.append(MVector(1, 2, 3));
    position.append(MVector(4, 5, 6));
    radius.append(0.5);
    id.append(7);
    EXPECT_EQ(fn.count(), 2u);
    MFnArrayAttrsData again(data);
    MVectorArray read = again.getVectorData("position");
    ASSERT_EQ(read.length(), 2u);
    EXPECT_EQ(read[1], MVector(4, 5, 6));
    EXPECT_EQ(again.getIntData("id")[0], 7);
    // An array read back through a second function set shares storage with the first. Appending to
    // it makes the original position array 3 long.
    read.append(MVector(0, 0, 1));
    EXPECT_EQ(position.length(), 3u);
    EXPECT_EQ(fn.vectorArray("position").length(), 3u) << "asking again answers the existing array";

    MStatus status;
    // getVectorData on an unknown name fails and does not create the array, unlike vectorArray.
    again.getVectorData("missing", &status);
    EXPECT_FALSE(status);
    EXPECT_FALSE(again.checkArrayExist("missing", kind)) << "getVectorData does not create";
    // "position" already holds vectors, so asking for it as doubles fails, whether by get or by
    // create.
    again.getDoubleData("position", &status);
    EXPECT_FALSE(status) << "a name holds one kind of array";
    fn.doubleArray("position", &status);
    EXPECT_FALSE(status);
}

TEST_F(AdderTest, PointSetOutputFollowsItsInputs) {
    ASSERT_TRUE(run("setAttr a.count 4; setAttr a.offset 0.5 0.25 -1"));
    // Reading the output computes it from count 4 and offset {0.5, 0.25, -1}.
    MObject data = plugOf("a.points").asMObject();
    MStatus status;
    MFnArrayAttrsData points(data, &status);
    ASSERT_TRUE(status);
    MStringArray names = points.list();
    // Five arrays are expected, with position listed first. There is one point for each of count's
    // 4.
    ASSERT_EQ(names.length(), 5u);
    EXPECT_EQ(names[0], "position");
    EXPECT_EQ(points.count(), 4u);
    MVectorArray position = points.getVectorData("position");
    // The expected point 3 is (3.5, 1.5×3 + 0.25, -1).
    EXPECT_EQ(position[3], MVector(3.5, 1.5 * 3 + 0.25, -1));
    EXPECT_EQ(points.getDoubleData("radius")[3], 2.0);
    EXPECT_EQ(points.getIntData("id")[3], 30);

    // Lowering count recomputes the output with fewer points.
    ASSERT_TRUE(run("setAttr a.count 1"));
    MFnArrayAttrsData fewer(plugOf("a.points").asMObject());
    EXPECT_EQ(fewer.count(), 1u);
}

// ---- built-in nodes

TEST_F(AdderTest, MeshBoundingBoxFollowsTheConnectedPoints) {
    // The box is 2 × 4 × 6 and centred, so its bounds are ±1, ±2, ±3. copyShape takes its mesh
    // through inMesh.
    ASSERT_TRUE(run("polyCube -w 2 -h 4 -d 6 -n box; polySphere -r 0.5 -n ball; createNode mesh -n copyShape"));
    ASSERT_TRUE(run("connectAttr boxShape.outMesh copyShape.inMesh"));
    EXPECT_EQ(values("copyShape.boundingBoxMin"), (std::vector<double>{-1, -2, -3}));
    EXPECT_EQ(values("copyShape.boundingBoxMax"), (std::vector<double>{1, 2, 3}));

    // The box's size {2, 4, 6} drives a.bias, whose components are all added to the sum: 3.5 + 12.
    ASSERT_TRUE(run("connectAttr copyShape.boundingBoxSize a.bias"));
    EXPECT_EQ(value("a.sum"), 3.5 + 2 + 4 + 6);
    // Moving the transform leaves the shape's bounds unchanged.
    ASSERT_TRUE(run("setAttr box.translate 10 10 10"));
    EXPECT_EQ(values("boxShape.boundingBoxMax"), (std::vector<double>{1, 2, 3})) << "bounds are in object space";

    // -f swaps the source to the ball of radius 0.5. The size becomes about 1 on each axis, and
    // a.sum about 3.5 + 3. The tolerance allows for the tessellated sphere.
    ASSERT_TRUE(run("connectAttr -f ballShape.outMesh copyShape.inMesh"));
    std::vector<double> size = values("copyShape.boundingBoxSize");
    ASSERT_EQ(size.size(), 3u);
    for (double s : size) EXPECT_NEAR(s, 1.0, 1e-6);
    EXPECT_NEAR(value("a.sum"), 3.5 + 3, 1e-6);
}

TEST_F(GraphTest, WorldMatrixOfAShapeFollowsItsTransforms) {
    ASSERT_TRUE(run("createNode transform -n top; createNode transform -n t -p top; createNode mesh -p t"));
    auto translation = [](const std::string& plug) {
        std::vector<double> m = values(plug);
        EXPECT_EQ(m.size(), 16u) << plug;
        // Elements 12 to 14 of the flattened world matrix are its translation.
        return m.size() == 16 ? std::vector<double>{m[12], m[13], m[14]} : std::vector<double>{};
    };
    EXPECT_EQ(translation("tShape.worldMatrix[0]"), (std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(run("setAttr t.translate 1 2 3"));
    EXPECT_EQ(translation("tShape.worldMatrix[0]"), (std::vector<double>{1, 2, 3}));
    ASSERT_TRUE(run("setAttr t.translateX 5"));
    EXPECT_EQ(translation("tShape.worldMatrix[0]"), (std::vector<double>{5, 2, 3}));
    ASSERT_TRUE(run("setAttr top.ty 10"));
    // top's Y of 10 adds to t's Y of 2. The shape and its transform both read 12.
    EXPECT_EQ(translation("tShape.worldMatrix[0]"), (std::vector<double>{5, 12, 3}));
    EXPECT_EQ(translation("t.worldMatrix[0]"), (std::vector<double>{5, 12, 3}));

    MDagPath path;
    ASSERT_TRUE(MDagPath::getAPathTo(nodeOf("tShape"), path));
    EXPECT_EQ(path.fullPathName(), "|top|t|tShape");
    // inclusiveMatrix holds the translation in row 3, the same as elements 12 to 14 above.
    MMatrix world = path.inclusiveMatrix();
    EXPECT_EQ(MVector(world[3][0], world[3][1], world[3][2]), MVector(5, 12, 3));
}

TEST_F(GraphTest, ShapesAreNamedAfterTheirTransform) {
    struct Case {
        const char* command;
        std::vector<std::string> names;  // transform, shape
    } cases[] = {
        {"polyCube", {"pCube1", "pCube1Shape"}},
        {"polyCube", {"pCube2", "pCube2Shape"}},
        {"polySphere -n ball", {"ball", "ballShape"}},
        {"polySphere -n ball", {"ball1", "ball1Shape"}},
    };
    for (const Case& c : cases) {
        MStringArray result;
        ASSERT_TRUE(MGlobal::executeCommand(c.command, result)) << c.command;
        ASSERT_EQ(result.length(), 2u) << c.command;
        EXPECT_EQ(result[0].asChar(), c.names[0]) << c.command;
        EXPECT_EQ(result[1].asChar(), c.names[1]) << c.command;
    }
    MString shape;
    // A mesh created under a parent is named after it.
    ASSERT_TRUE(MGlobal::executeCommand("createNode transform -n holder; createNode mesh -p holder", shape));
    EXPECT_EQ(shape, "holderShape");
    // A mesh created with no parent gets a transform parent made for it. The shape's name is that
    // transform's name plus "Shape".
    ASSERT_TRUE(MGlobal::executeCommand("createNode mesh", shape));
    MFnDagNode fn(nodeOf(shape.asChar()));
    EXPECT_EQ(MFnDependencyNode(fn.parent(0)).name() + "Shape", shape);
}

TEST_F(GraphTest, SetNameNumbersHashesAndTakenNames) {
    std::vector<MObject> nodes;
    // Four transforms are created through MFnDependencyNode::create. The cases below rename them
    // in order.
    for (int i = 0; i < 4; ++i) {
        MFnDependencyNode fn;
        nodes.push_back(fn.create("transform"));
    }
    struct Case {
        int node;
        const char* requested;
        const char* expected;
    } cases[] = {
        {0, "part#", "part1"},
        {1, "part#", "part2"},
        {2, "part1", "part3"},   // taken: numbered like a "#"
        {0, "part1", "part1"},   // its own name
        {3, "a#b", "a1b"},
        {1, "arm_#_ctl", "arm_1_ctl"},
    };
    for (const Case& c : cases) {
        MFnDependencyNode fn(nodes[c.node]);
        MStatus status;
        EXPECT_EQ(fn.setName(c.requested, false, &status), c.expected) << c.requested;
        EXPECT_TRUE(status) << c.requested;
        EXPECT_EQ(fn.name(), c.expected);
    }
    // Node 1 gave up "part2" when it became "arm_1_ctl".
    EXPECT_EQ(Scene::current().findNode("part2"), nullptr) << "the old name is free again";
    MFnDependencyNode fn(nodes[0]);
    MStatus status;
    // A name starting with a digit is refused, and the node keeps part1.
    fn.setName("9lives", false, &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(fn.name(), "part1");
}

TEST_F(GraphTest, TheSmallestFreeNumberIsGivenAgainAfterADeleteOrRename) {
    // This creates transform1 to transform4, deletes transform2 and renames transform3. Numbers 2
    // and 3 are now free and 4 is taken, so the next names are 2, 3 and then 5.
    ASSERT_TRUE(run("createNode transform; createNode transform; createNode transform; createNode transform"));
    ASSERT_TRUE(run("delete transform2"));
    MFnDependencyNode(nodeOf("transform3")).setName("spare");
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        MString name;
        ASSERT_TRUE(MGlobal::executeCommand("createNode transform", name));
        names.push_back(name.asChar());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"transform2", "transform3", "transform5"}));
}

TEST_F(AdderTest, TimeOutputFollowsCurrentTime) {
    ASSERT_TRUE(run("currentTime 12"));
    EXPECT_EQ(value("time1.outTime"), 12.0);
    // time1.outTime feeds a.input1, so a.sum = frame + input2 2 for each current time, including
    // going back to a frame read before.
    ASSERT_TRUE(run("connectAttr time1.outTime a.input1"));
    EXPECT_EQ(value("a.sum"), 12 + 2.0);
    for (double frame : {4.0, 7.5, 4.0}) {
        ASSERT_TRUE(run("currentTime " + std::to_string(frame)));
        EXPECT_EQ(value("time1.outTime"), frame);
        EXPECT_EQ(value("a.sum"), frame + 2);
    }
    ASSERT_TRUE(run("currentTime 1e-320")) << "a subnormal is a time";
    // Held in seconds, where a subnormal keeps only a few digits.
    EXPECT_NEAR(value("time1.outTime"), 1e-320, 1e-321);
}

// ---- plug-ins

class PluginTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        // Each plug-in test starts with graphTestPlugin unloaded, even if an earlier test in the
        // run left it loaded.
        if (mayahost::isPluginLoaded("graphTestPlugin")) {
            ASSERT_TRUE(run("unloadPlugin graphTestPlugin"));
        }
    }
};

TEST_F(PluginTest, LoadsByBareNameOrPathAndRegistersNodeAndCommand) {
    // Without the plug-in, createNode fails with the error itself followed by a line-1 failure
    // message.
    EXPECT_FALSE(run("createNode testAdder"));
    EXPECT_EQ(sceneTesting::messages(Message::kError),
              (std::vector<std::string>{
                  "createNode: Unknown object type: testAdder (is its plug-in loaded?)",
                  "line 1: createNode failed"}));
    // The same plug-in is loaded by bare name and then by full path. Each pass deletes its node
    // and unloads, so the next pass again creates testAdder1.
    for (std::string name : {std::string("graphTestPlugin"), std::string(TEST_PLUGIN_DIR) + "/graphTestPlugin.so"}) {
        ASSERT_TRUE(run("loadPlugin \"" + name + "\"")) << name;
        EXPECT_TRUE(mayahost::isPluginLoaded("graphTestPlugin")) << name;
        MString node;
        ASSERT_TRUE(MGlobal::executeCommand("createNode testAdder", node)) << name;
        EXPECT_EQ(node, "testAdder1");
        MStringArray echoed;
        // graphEcho returns its three arguments as strings, the last without its quotes.
        ASSERT_TRUE(MGlobal::executeCommand("graphEcho one 2 \"three\"", echoed));
        ASSERT_EQ(echoed.length(), 3u);
        EXPECT_EQ(echoed[2], "three");
        ASSERT_TRUE(run("delete " + std::string(node.asChar()) + "; unloadPlugin graphTestPlugin")) << name;
    }
    // A missing plug-in fails to load, and its name appears in the error.
    EXPECT_FALSE(run("loadPlugin noSuchPlugin"));
    EXPECT_TRUE(errorContains("noSuchPlugin"));
}

TEST_F(PluginTest, AClashingNodeTypeFailsTheLoadAndLeavesNothingBehind) {
    ASSERT_TRUE(run("loadPlugin graphTestPlugin"));
    // A failed load must leave no trace, so a second attempt fails the same way. No type the
    // clashing plug-in registered before the clash is kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(run("loadPlugin clashTestPlugin"));
        EXPECT_TRUE(errorContains("\"testAdder\"")) << "the message names the type (attempt " << attempt << ")";
        EXPECT_FALSE(errorContains("clashOnlyNode")) << "the type registered first was taken back";
        EXPECT_TRUE(errorContains("initializePlugin"));
        EXPECT_FALSE(mayahost::isPluginLoaded("clashTestPlugin"));
        EXPECT_FALSE(run("createNode clashOnlyNode"));
    }
    MString node;
    ASSERT_TRUE(MGlobal::executeCommand("createNode testAdder", node));
    // The existing testAdder type is not replaced by the clashing one.
    EXPECT_EQ(MFnDependencyNode(nodeOf(node.asChar())).typeId().id(), 0x0012F100u) << "the first type stays";
}

TEST_F(PluginTest, AnInterfaceVersionNewerThanTheHostsIsRefused) {
    // The error names the interface version, and initializePlugin is never reached, so futureNode
    // is never registered.
    EXPECT_FALSE(run("loadPlugin futureApiTestPlugin"));
    EXPECT_TRUE(errorContains("201600"));
    EXPECT_FALSE(mayahost::isPluginLoaded("futureApiTestPlugin"));
    EXPECT_FALSE(run("createNode futureNode")) << "initializePlugin was not called";
}

TEST_F(PluginTest, UnloadIsRefusedWhileNodesOfItsTypesExist) {
    ASSERT_TRUE(run("loadPlugin graphTestPlugin; createNode testAdder -n x; createNode testAdder -n y"));
    mayahost::clearRecordedMessages();
    // Unloading is refused while two testAdder nodes exist. The error gives the count and the
    // nodes keep working: x.sum = 4 + 2.
    EXPECT_FALSE(run("unloadPlugin graphTestPlugin"));
    EXPECT_TRUE(errorContains("2 node(s)"));
    EXPECT_TRUE(mayahost::isPluginLoaded("graphTestPlugin"));
    ASSERT_TRUE(run("setAttr x.input1 4"));
    EXPECT_EQ(value("x.sum"), 6.0) << "the nodes still work";

    ASSERT_TRUE(run("delete x"));
    // One node is still left, so unloading is still refused. Once both are gone it succeeds, and
    // both the node type and the graphEcho command disappear.
    EXPECT_FALSE(run("unloadPlugin graphTestPlugin"));
    ASSERT_TRUE(run("delete y"));
    ASSERT_TRUE(run("unloadPlugin graphTestPlugin"));
    EXPECT_FALSE(mayahost::isPluginLoaded("graphTestPlugin"));
    EXPECT_FALSE(run("createNode testAdder"));
    EXPECT_FALSE(run("graphEcho a"));
}

}  // namespace
