/*
 * Exercises the host's command language from parsing to running. It covers how text splits into
 * statements and typed arguments, how MArgList converts them and how CommandResult grows. It also
 * covers how executing text, files and MGlobal::executeCommand reports results and errors. Small
 * built-in commands declared at file scope act as probes, each showing what it saw through
 * countCalls, its result or a message. CommandTest clears recorded messages, any pending interrupt
 * and countCalls before each test, and its run() executes text under the script name t.mel, which
 * every expected line message names. Tests that move the project root save it first and restore it
 * at the end.
 */
#include <gtest/gtest.h>
#include <maya/MArgList.h>
#include <maya/MComputation.h>
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStringArray.h>
#include <mayahost/Interrupt.h>
#include <mayahost/Messages.h>
#include <mayahost/Workspace.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/ArgListAccess.h"
#include "commands/CommandLanguage.h"
#include "commands/CommandRegistry.h"
#include "data/HostText.h"

using mayahost::ArgKind;
using mayahost::CommandResult;
using mayahost::Message;

namespace {

// Shared with clCount and reset by SetUp, so a test can read from it how many statements ran
// before a stop.
int countCalls = 0;

// Its result is the running count: 1 on the first call in a test, 2 on the second.
MAYAHOST_BUILTIN_COMMAND(clCount, args, result) {
    (void)args;
    result.set(++countCalls);
    return MS::kSuccess;
}

// Returns each argument's text as written, so 1.50 stays 1.50 and a flag comes back with its dash.
MAYAHOST_BUILTIN_COMMAND(clEcho, args, result) {
    std::vector<std::string> texts;
    for (unsigned int i = 0; i < args.length(); ++i) texts.push_back(args.asString(i).asChar());
    result.set(texts);
    return MS::kSuccess;
}

// Shows its own error before failing, so the runner adds only its line message after it.
MAYAHOST_BUILTIN_COMMAND(clFail, args, result) {
    (void)args, (void)result;
    MGlobal::displayError("clFail: bad input");
    return MS::kFailure;
}

// Fails without showing anything. The runner then shows the status's text followed by its line
// message, and passes kInvalidParameter through.
MAYAHOST_BUILTIN_COMMAND(clQuietFail, args, result) {
    (void)args, (void)result;
    return mayahost::statusWithText(MS::kInvalidParameter, "quiet cause");
}

// The runner turns the exception into an error named after the command, clThrow: boom, instead of
// letting it escape.
MAYAHOST_BUILTIN_COMMAND(clThrow, args, result) {
    (void)args, (void)result;
    throw std::runtime_error("boom");
}

// clResult KIND: a result of the named kind.
MAYAHOST_BUILTIN_COMMAND(clResult, args, result) {
    const std::string kind = args.asString(0).asChar();
    if (kind == "int") result.set(5);
    if (kind == "double") result.set(2.5);
    if (kind == "string") result.set("s");
    if (kind == "intArray") result.set(std::vector<int>{1, 2});
    // Any other kind, such as none, sets nothing and leaves an empty result, which a string-array
    // fetch accepts and a double fetch refuses.
    return MS::kSuccess;
}

// Appends each argument as an int, and counts live instances.
struct SumCommand : MPxCommand {
    // alive counts instances not yet destroyed, and created counts every instance made. The
    // lifecycle test expects one instance per statement and none left afterwards.
    static int alive, created;
    SumCommand() { ++alive, ++created; }
    ~SumCommand() override { --alive; }
    MStatus doIt(const MArgList& args) override {
        for (unsigned int i = 0; i < args.length(); ++i) {
            MStatus status;
            int v = args.asInt(i, &status);
            // The first argument that is not an integer ends the command with asInt's status;
            // values before it have already been appended.
            if (!status) return status;
            appendToResult(v);
        }
        return MS::kSuccess;
    }
    static void* creator() { return new SumCommand; }
};
int SumCommand::alive = 0;
int SumCommand::created = 0;

// Sets a result, runs another command, then appends: the inner run must not disturb it.
struct NestedCommand : MPxCommand {
    MStatus doIt(const MArgList&) override {
        // The outer result is set before the inner run. The inner string goes into inner, and the
        // outer result must end as 1 2.
        setResult(1);
        MString inner;
        MStatus status = MGlobal::executeCommand("clResult string", inner);
        appendToResult(2);
        return status;
    }
    static void* creator() { return new NestedCommand; }
};

// clAsk COMMAND: runs the command for a caller, through MGlobal::executeCommand.
MAYAHOST_BUILTIN_COMMAND(clAsk, args, result) {
    (void)result;
    // Runs the command with no result asked for, as a script's command would; this is how a query
    // is shown not to print.
    return MGlobal::executeCommand(args.asString(0));
}

// One-letter tags for the parsed() format; "?" covers a value outside the enum.
std::string kindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::kWord:
            return "w";
        case ArgKind::kString:
            return "s";
        case ArgKind::kInt:
            return "i";
        case ArgKind::kFloat:
            return "f";
        case ArgKind::kFlag:
            return "flag";
    }
    return "?";
}

// "L<line> name kind:text ... | L<line> ..." or "error: <message>".
std::string parsed(const std::string& text) {
    std::vector<mayahost::Statement> statements;
    std::string error;
    // A parse error gives only its message, with none of the statements before it.
    if (!mayahost::parseStatements(text, statements, error)) return "error: " + error;
    std::string out;
    for (const auto& s : statements) {
        if (!out.empty()) out += " | ";
        out += "L" + std::to_string(s.line) + " " + s.command;
        for (const auto& a : s.args) out += " " + kindName(a.kind) + ":" + a.text;
    }
    return out;
}

// The text is parsed as the arguments of a dummy command. A parse failure is recorded and gives an
// empty list.
MArgList argsOf(const std::string& text) {
    std::vector<mayahost::Statement> statements;
    std::string error;
    EXPECT_TRUE(mayahost::parseStatements("cmd " + text, statements, error)) << error;
    return statements.empty() ? MArgList()
                              : mayahost::ArgListAccess::fromArguments(statements[0].args);
}

// Texts only, in recorded order, for comparing whole message sequences.
std::vector<std::string> messageTexts() {
    std::vector<std::string> out;
    for (const Message& m : mayahost::recordedMessages()) out.push_back(m.text);
    return out;
}

class CommandTest : public ::testing::Test {
protected:
    // Messages, a pending interrupt and countCalls would otherwise carry over from one test to the
    // next.
    void SetUp() override {
        mayahost::clearRecordedMessages();
        mayahost::clearInterrupt();
        countCalls = 0;
    }
    // InterruptHook leaves a request pending, which would stop the next test's first run.
    void TearDown() override { mayahost::clearInterrupt(); }

    // Every line message from a run therefore starts with t.mel line N.
    MStatus run(const std::string& text, CommandResult* result = nullptr) {
        return mayahost::executeText(text, "t.mel", result);
    }
};

}  // namespace

TEST(CommandLanguage, ParsesStatements) {
    // Rules the table fixes: comments and empty statements vanish but still count lines. 12ab and
    // 1.2.3 become words, while 1-2 and -1.2.3 are malformed numbers. A dash followed by letters
    // is a flag, but a double dash is not. A statement must start with a word, and adjacent quoted
    // strings are separate arguments.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"setAttr \"a\\\"b\\\\c\\n\\td\";", "L1 setAttr s:a\"b\\c\n\td"},
        {"move -r -1 -0.5 .5 +2 1e-3 -2E+4 7. -x1;",
         "L1 move flag:-r i:-1 f:-0.5 f:.5 i:+2 f:1e-3 f:-2E+4 f:7. flag:-x1"},
        {"setAttr pSphere1.tx[0] |grp|node ns:obj *Shape;",
         "L1 setAttr w:pSphere1.tx[0] w:|grp|node w:ns:obj w:*Shape"},
        {"a 1; // b 2;\n/* c;\n d; */ e", "L1 a i:1 | L3 e"},
        {"\n\nfoo\n  1\n  2;\r\n\n bar", "L3 foo i:1 i:2 | L7 bar"},
        {";; a ;;", "L1 a"},
        {"print\"a\"\"\" x//c", "L1 print s:a s: w:x"},
        {"a /* one */ b/**/;", "L1 a w:b"},
        {"", ""},
        {"a\n\"open", "error: line 2: unterminated string"},
        {"a \"two\nlines\"", "error: line 1: unterminated string"},
        {"a \"end\\", "error: line 1: unterminated string"},
        {"a \"bad \\q\"", "error: line 1: unknown escape sequence '\\q' in string"},
        {"ok;\nsetAttr $x 1;", "error: line 2: unexpected character '$'"},
        {"a b=c", "error: line 1: unexpected character '='"},
        {"a 12ab 1e 1.2.3 .5x;", "L1 a w:12ab w:1e w:1.2.3 w:.5x"},
        {"a 1-2", "error: line 1: malformed number '1-2'"},
        {"a -1.2.3", "error: line 1: malformed number '-1.2.3'"},
        {"a 2x=", "error: line 1: malformed number '2x='"},
        {"a -q.x", "error: line 1: malformed flag '-q.x'"},
        {"a --x", "error: line 1: unexpected character '-'"},
        {"a\n/* never\nclosed", "error: line 2: unterminated comment"},
        {"a;\n\"x\" b;", "error: line 2: expected a command name, found string \"x\""},
        {"-5 b", "error: line 1: expected a command name, found number -5"},
        {"a \x01", "error: line 1: unexpected character 0x01"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << "input: " << c.text;
}

// Conversions by case: a quoted 12 still converts to 12, and 99999999999 is too large for an int
// but fine as a double. 1e999 overflows and fails every kind, while the subnormal 1e-320 is kept.
// asBool takes numbers, true when nonzero, and the words true and off. An empty string and a flag
// convert to nothing.
TEST(MArgListTest, TypedAccess) {
    const struct {
        const char* source;
        bool intOk;
        int intValue;
        bool doubleOk;
        double doubleValue;
        bool boolOk;
        bool boolValue;
    } cases[] = {
        {"7", true, 7, true, 7, true, true},
        {"-3", true, -3, true, -3, true, true},
        {"0", true, 0, true, 0, true, false},
        {"2.5", false, 0, true, 2.5, true, true},
        {"1e2", false, 0, true, 100, true, true},
        {"\"12\"", true, 12, true, 12, true, true},
        {"99999999999", false, 0, true, 99999999999.0, true, true},
        {"1e999", false, 0, false, 0, false, false},
        {"-1e999", false, 0, false, 0, false, false},
        {"1e-320", false, 0, true, 1e-320, true, true},
        {"abc", false, 0, false, 0, false, false},
        {"nan", false, 0, false, 0, false, false},
        {"\"\"", false, 0, false, 0, false, false},
        {"true", false, 0, false, 0, true, true},
        {"off", false, 0, false, 0, true, false},
        {"-flag", false, 0, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        MArgList args = argsOf(c.source);
        ASSERT_EQ(args.length(), 1u);
        MStatus status;
        int i = args.asInt(0, &status);
        EXPECT_EQ(static_cast<bool>(status), c.intOk);
        if (c.intOk) {
            EXPECT_EQ(i, c.intValue);
        } else {
            // A failed int conversion must be kInvalidParameter in particular, not just any
            // failure.
            EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
        }
        double d = args.asDouble(0, &status);
        EXPECT_EQ(static_cast<bool>(status), c.doubleOk);
        if (c.doubleOk) {
            EXPECT_EQ(d, c.doubleValue);
        }
        bool b = args.asBool(0, &status);
        EXPECT_EQ(static_cast<bool>(status), c.boolOk);
        if (c.boolOk) {
            EXPECT_EQ(b, c.boolValue);
        }
    }
    // asString hands back a flag with its dash and a string without its quotes. An index past the
    // end fails with kInvalidParameter, through get as well.
    MArgList args = argsOf("-q \"it's\"");
    EXPECT_EQ(args.asString(0), "-q");
    EXPECT_EQ(args.asString(1), "it's");
    MStatus status;
    args.asString(2, &status);
    EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
    MString s;
    EXPECT_EQ(args.get(5, s).statusCode(), MS::kInvalidParameter);
}

TEST(MArgListTest, FlagIndexAndQuoting) {
    // flagIndex matches a short or long name, with or without its dash, but only tokens written as
    // flags. The quoted -x and the word value are not found, and neither is rd when only the long
    // form was given.
    MArgList args = argsOf("-q -rootDirectory \"-x\" value 3");
    EXPECT_EQ(args.flagIndex("q"), 0u);
    EXPECT_EQ(args.flagIndex("-rd", "-rootDirectory"), 1u);
    EXPECT_EQ(args.flagIndex("rd", "rootDirectory"), 1u);
    EXPECT_EQ(args.flagIndex("rd"), MArgList::kInvalidArgIndex);
    EXPECT_EQ(args.flagIndex("x", "xx"), MArgList::kInvalidArgIndex);
    EXPECT_EQ(args.flagIndex("value"), MArgList::kInvalidArgIndex);
    // The quoted -x is still known as quoted, and an index past the end reads as not quoted.
    EXPECT_TRUE(mayahost::argIsQuoted(args, 2));
    EXPECT_FALSE(mayahost::argIsQuoted(args, 3));
    EXPECT_FALSE(mayahost::argIsQuoted(args, 9));

    MArgList built;
    // Built arguments keep their kind: true reads as the int 1, and -f added as text is still
    // found as a flag.
    built.addArg(3).addArg(0.1).addArg(true).addArg("-f").addArg(MString("text"));
    EXPECT_EQ(built.length(), 5u);
    EXPECT_EQ(built.asInt(0), 3);
    EXPECT_EQ(built.asDouble(1), 0.1);
    EXPECT_EQ(built.asInt(2), 1);
    EXPECT_EQ(built.flagIndex("f"), 3u);
    EXPECT_EQ(built.asString(4), "text");
}

TEST(CommandResultTest, AppendAndPrint) {
    // Appending widens the array kind, from int to double to string, keeping earlier values; set
    // replaces everything. A double prints with up to ten decimals, so 1/3 prints as 0.3333333333.
    // Empty strings still get their separating spaces, so a, an empty string and b print with two
    // spaces between a and b.
    CommandResult r;
    EXPECT_EQ(r.toString(), "");
    r.append(1);
    r.append(2);
    EXPECT_EQ(r.type(), CommandResult::kIntArray);
    EXPECT_EQ(r.toString(), "1 2");
    r.append(2.5);
    EXPECT_EQ(r.type(), CommandResult::kDoubleArray);
    EXPECT_EQ(r.toString(), "1 2 2.5");
    r.append(std::string("x"));
    EXPECT_EQ(r.type(), CommandResult::kStringArray);
    EXPECT_EQ(r.toString(), "1 2 2.5 x");
    r.set(1.0 / 3.0);
    EXPECT_EQ(r.toString(), "0.3333333333");
    r.set(std::vector<std::string>{"a", "", "b"});
    EXPECT_EQ(r.toString(), "a  b");
}

// The missing command is named first, then the script and line of the statement; nothing after it
// runs.
TEST_F(CommandTest, UnknownCommandNamesItAndTheLine) {
    EXPECT_FALSE(run("clCount;\nnope 1;"));
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Cannot find procedure \"nope\".",
                                                        "t.mel line 2: nope failed"}));
    EXPECT_EQ(mayahost::recordedMessages()[0].kind, Message::kError);
}

TEST_F(CommandTest, StopsAtFirstFailure) {
    CommandResult result;
    EXPECT_FALSE(run("clCount;\nclCount;\n\nclFail x;\nclCount;", &result));
    EXPECT_EQ(countCalls, 2);
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"clFail: bad input", "t.mel line 4: clFail failed"}));

    mayahost::clearRecordedMessages();
    MStatus status = run("clQuietFail");
    EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"quiet cause", "t.mel line 1: clQuietFail failed"}));

    mayahost::clearRecordedMessages();
    EXPECT_FALSE(run("clThrow"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "clThrow: boom"));

    mayahost::clearRecordedMessages();
    // A parse error stops the text before any statement runs, so clCount is not called and
    // countCalls stays at 2 from the first run above.
    EXPECT_FALSE(run("clCount; clEcho \"unterminated"));
    EXPECT_EQ(countCalls, 2);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"t.mel line 1: unterminated string"}));
}

TEST_F(CommandTest, ResultIsTheLastStatements) {
    CommandResult result;
    // The result is clEcho's strings, not clCount's int, since only the last statement's result is
    // kept.
    ASSERT_TRUE(run("clCount; clEcho a \"b c\" -d 1.50", &result));
    EXPECT_EQ(result.type(), CommandResult::kStringArray);
    EXPECT_EQ(result.toString(), "a b c -d 1.50");
    EXPECT_TRUE(mayahost::recordedMessages().empty());
}

TEST_F(CommandTest, Registration) {
    // Refused: a second built-in with a taken name, a plug-in command named after a built-in, a
    // name with a space and a null creator. Deregistering a built-in gives kNotFound and leaves it
    // in place.
    EXPECT_FALSE(mayahost::registerBuiltinCommand(
        "clCount", [](const MArgList&, CommandResult&) { return MStatus(MS::kSuccess); }));
    EXPECT_FALSE(mayahost::registerPluginCommand("print", SumCommand::creator));
    EXPECT_FALSE(mayahost::registerPluginCommand("bad name", SumCommand::creator));
    EXPECT_FALSE(mayahost::registerPluginCommand("clNull", nullptr));
    EXPECT_EQ(mayahost::deregisterPluginCommand("clCount").statusCode(), MS::kNotFound);
    EXPECT_TRUE(mayahost::commandExists("clCount"));
}

TEST_F(CommandTest, PluginCommandLifecycle) {
    ASSERT_TRUE(mayahost::registerPluginCommand("clSum", SumCommand::creator));
    EXPECT_FALSE(mayahost::registerPluginCommand("clSum", SumCommand::creator));

    SumCommand::created = 0;
    CommandResult result;
    // One instance is made per statement and each is destroyed after it runs. The result is only
    // the last statement's, 4 5.
    ASSERT_TRUE(run("clSum 1 2 3; clSum 4 5", &result));
    EXPECT_EQ(SumCommand::created, 2);
    EXPECT_EQ(SumCommand::alive, 0);
    EXPECT_EQ(result.type(), CommandResult::kIntArray);
    EXPECT_EQ(result.toString(), "4 5");

    // The instance is destroyed on failure too, and the error names the argument that is not an
    // integer.
    EXPECT_EQ(run("clSum 1 x").statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(SumCommand::alive, 0);
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "argument \"x\" is not an integer"));

    EXPECT_TRUE(mayahost::deregisterPluginCommand("clSum"));
    EXPECT_EQ(mayahost::deregisterPluginCommand("clSum").statusCode(), MS::kNotFound);
    // Once deregistered, the command is unknown again, so running it fails like any missing
    // command.
    EXPECT_FALSE(run("clSum 1"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "Cannot find procedure \"clSum\"."));
}

TEST_F(CommandTest, NestedCommandKeepsOuterResult) {
    ASSERT_TRUE(mayahost::registerPluginCommand("clNested", NestedCommand::creator));
    CommandResult result;
    EXPECT_TRUE(run("clNested", &result));
    EXPECT_EQ(result.toString(), "1 2");
    EXPECT_TRUE(mayahost::deregisterPluginCommand("clNested"));
}

namespace {

// Runs command through the executeCommand overload for T and prints what it got.
template <class T>
std::string fetchAs(const char* command, MStatus& status) {
    // value is printed even when the fetch fails; the table ignores it in that case.
    T value{};
    status = MGlobal::executeCommand(command, value);
    CommandResult printed;
    printed.set(value);
    return printed.toString();
}

}  // namespace

TEST_F(CommandTest, ExecuteCommandResultTypes) {
    using Fetch = std::string (*)(const char*, MStatus&);
    // One fetch for each executeCommand overload, from int through MStringArray.
    const Fetch i = fetchAs<int>, d = fetchAs<double>, s = fetchAs<MString>,
                ia = fetchAs<MIntArray>, da = fetchAs<MDoubleArray>, sa = fetchAs<MStringArray>;
    // Accepted: an int as a double, an int array as a double array, a scalar as a one-element
    // array, and no result as an empty string array. Anything that narrows or changes kind is
    // refused with kInvalidParameter, such as a double or string as an int, an array as a scalar,
    // or no result as a double.
    const struct {
        const char* command;
        Fetch fetch;
        bool ok;
        const char* value;
    } cases[] = {
        {"clResult int", i, true, "5"},         {"clResult int", d, true, "5"},
        {"clResult double", d, true, "2.5"},    {"clResult string", s, true, "s"},
        {"clResult intArray", ia, true, "1 2"}, {"clResult intArray", da, true, "1 2"},
        {"clResult int", ia, true, "5"},        {"clResult string", sa, true, "s"},
        {"clResult none", sa, true, ""},        {"clResult string", i, false, ""},
        {"clResult double", i, false, ""},      {"clResult int", s, false, ""},
        {"clResult none", d, false, ""},        {"clResult intArray", i, false, ""},
        {"clResult double", ia, false, ""},     {"clResult int", sa, false, ""},
    };
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE("case " + std::to_string(n) + ": " + c.command);
        MStatus status;
        std::string value = c.fetch(c.command, status);
        EXPECT_EQ(static_cast<bool>(status), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
        }
    }
    MStatus status;
    // The string overload returns the text directly and reports through status.
    EXPECT_EQ(MGlobal::executeCommandStringResult("clResult string", false, false, &status), "s");
    EXPECT_TRUE(status);
    EXPECT_FALSE(MGlobal::executeCommand("clFail"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "line 1: clFail failed"));
}

TEST_F(CommandTest, ExecuteFile) {
    // A missing file gives kNotFound with the system's reason in the message, and a folder fails
    // too.
    MStatus status = mayahost::executeFile("/nonexistent/x.mel");
    EXPECT_EQ(status.statusCode(), MS::kNotFound);
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{
                  "Cannot read file \"/nonexistent/x.mel\": No such file or directory"}));
    EXPECT_FALSE(mayahost::executeFile("/tmp"));

    const std::string path = ::testing::TempDir() + "commandLanguageTest.mel";
    std::ofstream(path) << "clCount;\n// comment\nnope;\n";
    mayahost::clearRecordedMessages();
    EXPECT_FALSE(mayahost::executeFile(path));
    EXPECT_EQ(countCalls, 1);
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, path + " line 3: nope failed"));
    std::remove(path.c_str());
}

TEST_F(CommandTest, MessagesAreRecordedAndShown) {
    ::testing::internal::CaptureStderr();
    MGlobal::displayError("e 1");
    MPxCommand::displayWarning("w 2");
    MGlobal::displayInfo("i 3");
    // Errors and warnings get a prefix on stderr, while info is printed bare. All three are
    // recorded in order with their kind.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "// Error: e 1\n// Warning: w 2\ni 3\n");
    const auto& m = mayahost::recordedMessages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].kind, Message::kError);
    EXPECT_EQ(m[1].kind, Message::kWarning);
    EXPECT_EQ(m[2].kind, Message::kInfo);
    EXPECT_TRUE(mayahost::hasMessage(Message::kWarning, "w 2"));
    EXPECT_FALSE(mayahost::hasMessage(Message::kError, "w 2"));
    // The kind must match too, and a prefix of the text is not enough: e does not match e 1.
    EXPECT_FALSE(mayahost::hasMessage(Message::kError, "e"));
    mayahost::clearRecordedMessages();
    EXPECT_TRUE(mayahost::recordedMessages().empty());
}

TEST_F(CommandTest, InterruptHook) {
    MComputation computation;
    computation.beginComputation();
    // With a count of three, the first two checks say no and every later one says yes until the
    // request is cleared.
    mayahost::requestInterruptAfterChecks(3);
    EXPECT_FALSE(computation.isInterruptRequested());
    EXPECT_FALSE(computation.isInterruptRequested());
    EXPECT_TRUE(computation.isInterruptRequested());
    EXPECT_TRUE(computation.isInterruptRequested());
    computation.endComputation();
    mayahost::clearInterrupt();
    EXPECT_FALSE(computation.isInterruptRequested());

    mayahost::requestInterruptAfterChecks(1);
    // A later request replaces an earlier one, and 0 asks for none.
    mayahost::requestInterruptAfterChecks(0);
    EXPECT_FALSE(computation.isInterruptRequested());

    MComputation uninterruptable;
    // An uninterruptable computation never reports the request, but the request stays pending and
    // the next interruptible check sees it.
    uninterruptable.beginComputation(false, false);
    mayahost::requestInterruptAfterChecks(1);
    EXPECT_FALSE(uninterruptable.isInterruptRequested());
    uninterruptable.endComputation();
    EXPECT_TRUE(computation.isInterruptRequested());

    // The pending interrupt stops the text before its first statement, with a line message saying
    // interrupted. TearDown clears it.
    EXPECT_FALSE(run("clCount"));
    EXPECT_EQ(countCalls, 0);
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "t.mel line 1: interrupted"));
}

TEST_F(CommandTest, WorkspaceRoot) {
    const std::string saved = mayahost::projectRoot();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative root resolves against the working folder and is given back with a trailing slash.
    mayahost::setProjectRoot(".");
    CommandResult result;
    ASSERT_TRUE(run("workspace -q -rd", &result));
    EXPECT_EQ(result.toString(), std::string(cwd) + "/");

    std::string dir = ::testing::TempDir();
    // TempDir may end in a slash; stripping it gives both dir/. and the expected dir/ a single
    // slash.
    if (dir.back() == '/') dir.pop_back();
    ASSERT_TRUE(run("workspace -openWorkspace \"" + dir + "/.\"; workspace -query -rootDirectory",
                    &result));
    EXPECT_EQ(result.type(), CommandResult::kString);
    EXPECT_EQ(result.toString(), dir + "/");
    // Relative paths are joined to the root, and absolute ones are returned as given.
    EXPECT_EQ(mayahost::resolveInProject("a/b.png"), dir + "/a/b.png");
    EXPECT_EQ(mayahost::resolveInProject("/abs"), "/abs");

    // Malformed workspace calls and a folder that does not exist all fail and leave the root as
    // set above.
    for (const char* bad : {"workspace -q", "workspace -rd", "workspace -bogus", "workspace -o",
                            "workspace -o \"/nonexistent/dir\"", "workspace x", "workspace"}) {
        EXPECT_FALSE(run(bad)) << bad;
    }
    EXPECT_EQ(mayahost::projectRoot(), dir + "/");
    mayahost::setProjectRoot(saved);
}

// A query prints its answer, as getAttr prints a value, only where no caller receives it: in a
// script, not for a result asked for, nor for a command that a script's command runs.
TEST_F(CommandTest, AQueryPrintsItsAnswerOnlyInAScript) {
    const std::string saved = mayahost::projectRoot();
    // The root query answers with whatever the root is at that moment, so its expected answer is
    // read after the root is set.
    mayahost::setProjectRoot(::testing::TempDir());
    ASSERT_TRUE(run("currentTime 12.5"));
    const struct {
        const char* query;
        std::string answer;
    } cases[] = {
        {"currentTime -q", "12.5"},
        {"currentTime -query", "12.5"},
        {"workspace -q -rd", mayahost::projectRoot()},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(run(c.query)) << c.query;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.answer + "\n") << c.query;

        CommandResult result;
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(run(c.query, &result)) << c.query;
        ASSERT_TRUE(run(std::string("clAsk \"") + c.query + "\"")) << c.query;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.query;
        EXPECT_EQ(result.toString(), c.answer) << c.query;
    }
    mayahost::setProjectRoot(saved);
}

TEST_F(CommandTest, PrintWritesTextsAsGiven) {
    ::testing::internal::CaptureStdout();
    // Texts are written as given, with no separator or newline: escapes in quotes are applied,
    // 1.50 keeps its zero and a flag keeps its dash. print with nothing to print fails.
    EXPECT_TRUE(run("print \"a\\n\" 1.50 -x; print b"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a\n1.50-xb");
    EXPECT_FALSE(run("print"));
}
