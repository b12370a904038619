/*
 * Implements the MGlobal entry points on top of the host's command interpreter and message log.
 * Messages from displayError, displayWarning and displayInfo all pass through show. Under one
 * mutex, show prints each message to standard error, appends it to a process-wide list and counts
 * errors; errorsShown, hasMessage and clearRecordedMessages read or reset that shared state. Every
 * executeCommand overload runs its text through run. The typed overloads use runFor, which rejects
 * any result whose type the caller cannot convert before a value is copied out.
 */
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>
#include <mayahost/Messages.h>

#include <iostream>
#include <mutex>

#include "commands/CommandRegistry.h"
#include "data/HostText.h"

namespace mayahost {
namespace {

// Guards both the recorded message list and errorCount, so printing, recording and counting a
// message happen as one step.
std::mutex messageMutex;
// Counts every error shown since start; clearRecordedMessages empties the list but leaves this
// count unchanged.
unsigned long errorCount = 0;

// Never destroyed, so that messages shown while the process exits are still recorded.
std::vector<Message>& messages() {
    static auto* list = new std::vector<Message>;
    return *list;
}

void show(Message::Kind kind, const MString& text) {
    // Indexed by kind, so the entries must follow the numeric order of Message::Kind: error, then
    // warning, then info, which prints without a prefix.
    static const char* const prefixes[] = {"// Error: ", "// Warning: ", ""};
    std::lock_guard<std::mutex> lock(messageMutex);
    // Flushing standard output first keeps text already written there ahead of this message when
    // both streams reach the same terminal or file.
    std::cout.flush();
    std::cerr << prefixes[kind] << mayahost::stdString(text) << std::endl;
    messages().push_back(Message{kind, mayahost::stdString(text)});
    if (kind == Message::kError) ++errorCount;
}

const char* typeName(CommandResult::Type type) {
    switch (type) {
        case CommandResult::kNone:
            return "no result";
        case CommandResult::kInt:
            return "an int";
        case CommandResult::kDouble:
            return "a float";
        case CommandResult::kString:
            return "a string";
        case CommandResult::kIntArray:
            return "an int array";
        case CommandResult::kDoubleArray:
            return "a float array";
        case CommandResult::kStringArray:
            return "a string array";
    }
    // Reached only for a value outside the listed enumerators, since every case returns.
    return "an unknown result";
}

MStatus run(const MString& command, bool displayEnabled, CommandResult& result) {
    // With display on, the command text itself is logged as an info message before the command
    // runs.
    if (displayEnabled) MGlobal::displayInfo(command);
    return executeText(mayahost::stdString(command), "", &result);
}

// Runs command and checks that its result is one of the accepted types.
MStatus runFor(const MString& command, bool displayEnabled, CommandResult& result,
               std::initializer_list<CommandResult::Type> accepted, const char* wanted) {
    MStatus status = run(command, displayEnabled, result);
    if (!status) return status;
    for (CommandResult::Type type : accepted)
        if (result.type() == type) return MS::kSuccess;
    // The command has already run, so its effects stay even when this mismatch is reported; for
    // example, a float result requested as a string fails with text ending in "gave a float, not a
    // string".
    return mayahost::statusWithText(MS::kInvalidParameter, ("MGlobal::executeCommand: \"" + mayahost::stdString(command) +
                                           "\" gave " + typeName(result.type()) + ", not " + wanted)
                                              .c_str());
}

}  // namespace

// Read under the mutex because show may be incrementing the count on another thread.
unsigned long errorsShown() {
    std::lock_guard<std::mutex> lock(messageMutex);
    return errorCount;
}

// Hands out the list itself rather than a copy, so later messages and clearRecordedMessages change
// what the caller sees.
const std::vector<Message>& recordedMessages() { return messages(); }

void clearRecordedMessages() {
    std::lock_guard<std::mutex> lock(messageMutex);
    messages().clear();
}

// Kind and text must both match exactly; the stored text never carries the printed prefix, so
// callers compare against the bare message.
bool hasMessage(Message::Kind kind, const std::string& text) {
    std::lock_guard<std::mutex> lock(messageMutex);
    for (const Message& m : messages())
        if (m.kind == kind && m.text == text) return true;
    return false;
}

}  // namespace mayahost

using mayahost::CommandResult;

MGlobal::MMayaState MGlobal::mayaState(MStatus* ReturnStatus) {
    // The status is set only when the caller asks for one, and batch mode is always reported.
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return kBatch;
}

// Gives the API version this code was compiled against.
int MGlobal::apiVersion() { return MAYA_API_VERSION; }

MString MGlobal::mayaVersion() { return "2014"; }

void MGlobal::displayError(const MString& theError) {
    mayahost::show(mayahost::Message::kError, theError);
}

void MGlobal::displayWarning(const MString& theWarning) {
    mayahost::show(mayahost::Message::kWarning, theWarning);
}

void MGlobal::displayInfo(const MString& theInfo) {
    mayahost::show(mayahost::Message::kInfo, theInfo);
}

// The trailing undo flag is ignored here and in every overload below, and this overload drops any
// result the command produces.
MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool) {
    CommandResult result;
    return mayahost::run(command, displayEnabled, result);
}

MStatus MGlobal::executeCommand(const MString& command, MString& result, bool displayEnabled,
                                bool) {
    CommandResult r;
    MStatus status =
        mayahost::runFor(command, displayEnabled, r, {CommandResult::kString}, "a string");
    // The output is written only on success, so on failure result keeps whatever the caller put
    // there.
    if (status) result = mayahost::mString(r.strings().front());
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool displayEnabled, bool) {
    CommandResult r;
    MStatus status = mayahost::runFor(command, displayEnabled, r, {CommandResult::kInt}, "an int");
    if (status) result = r.ints().front();
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, double& result, bool displayEnabled, bool) {
    CommandResult r;
    MStatus status = mayahost::runFor(command, displayEnabled, r,
                                      {CommandResult::kDouble, CommandResult::kInt}, "a float");
    // An int result is accepted and widened, so a command giving 3 stores 3.0.
    if (status) result = r.type() == CommandResult::kInt ? r.ints().front() : r.doubles().front();
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool displayEnabled,
                                bool) {
    CommandResult r;
    MStatus status = mayahost::runFor(
        command, displayEnabled, r,
        {CommandResult::kIntArray, CommandResult::kInt, CommandResult::kNone}, "an int array");
    if (!status) return status;
    // Clearing first means nothing the caller already held survives into the output.
    result.clear();
    for (int v : r.ints()) result.append(v);
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled,
                                bool) {
    CommandResult r;
    MStatus status =
        mayahost::runFor(command, displayEnabled, r,
                         {CommandResult::kDoubleArray, CommandResult::kDouble,
                          CommandResult::kIntArray, CommandResult::kInt, CommandResult::kNone},
                         "a float array");
    if (!status) return status;
    result.clear();
    // Ints are appended before doubles, each widened to double, so int and int-array results also
    // come back in this float array.
    for (int v : r.ints()) result.append(v);
    for (double v : r.doubles()) result.append(v);
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool displayEnabled,
                                bool) {
    CommandResult r;
    MStatus status = mayahost::runFor(
        command, displayEnabled, r,
        {CommandResult::kStringArray, CommandResult::kString, CommandResult::kNone},
        "a string array");
    if (!status) return status;
    result.clear();
    // Strings are converted in order, so a single string result gives a one-element array.
    for (const std::string& s : r.strings()) result.append(mayahost::mString(s));
    return status;
}

MString MGlobal::executeCommandStringResult(const MString& command, bool displayEnabled,
                                            bool undoEnabled, MStatus* ReturnStatus) {
    MString result;
    // Goes through the string overload, so a non-string result gives a failing status together
    // with an empty string.
    MStatus status = executeCommand(command, result, displayEnabled, undoEnabled);
    if (ReturnStatus) *ReturnStatus = status;
    return result;
}

MStatus MGlobal::sourceFile(const MString& fileName) {
    // Runs the named file through the host interpreter and passes its status back unchanged.
    return mayahost::executeFile(mayahost::stdString(fileName));
}
