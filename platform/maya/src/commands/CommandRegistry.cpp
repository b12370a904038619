/*
 * Keeps a process-wide, mutex-guarded map from command names to either a built-in function or a
 * plug-in creator, and runs parsed statements against it. executeText parses all of its text
 * first, then hands each statement to executeStatement, which copies the entry out of the map,
 * turns the arguments into an MArgList and calls the built-in, or creates the plug-in command and
 * runs its doIt. CommandResult keeps one kind of value at a time in one of its three vectors;
 * append widens ints to doubles and numbers to strings. The file-scope values runningPluginResult
 * and forScript are saved and restored around each run, so nested runs each see their own, while
 * nestingDepth counts how deep they go.
 */
#include "commands/CommandRegistry.h"
#include "data/HostText.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>
#include <mayahost/Interrupt.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "commands/ArgListAccess.h"
#include "mesh/RegularFile.h"

namespace mayahost {

// Read before and after a command runs, so that executeStatement shows a failed status's text only
// when the command displayed no error of its own.
unsigned long errorsShown();  // MGlobal.cpp

// ---- CommandResult

void CommandResult::clear() {
    // Every set overload starts here, which keeps the invariant that at most one of the three
    // vectors holds values.
    type_ = kNone;
    ints_.clear();
    doubles_.clear();
    strings_.clear();
}

void CommandResult::set(int value) {
    set(std::vector<int>{value});
    // The vector overload leaves the type at kIntArray; it is narrowed back so a single value
    // stays scalar while ints() still returns its one-element vector.
    type_ = kInt;
}
void CommandResult::set(double value) {
    set(std::vector<double>{value});
    type_ = kDouble;
}
void CommandResult::set(const std::string& value) {
    set(std::vector<std::string>{value});
    type_ = kString;
}
// A null pointer is stored as an empty string, still of type kString.
void CommandResult::set(const char* value) { set(std::string(value ? value : "")); }
void CommandResult::set(const MString& value) { set(mayahost::stdString(value)); }

// Clearing first drops a previous value of another kind, so its vector cannot leak into toString
// or the accessors.
void CommandResult::set(std::vector<int> values) {
    clear();
    ints_ = std::move(values);
    type_ = kIntArray;
}
void CommandResult::set(std::vector<double> values) {
    clear();
    doubles_ = std::move(values);
    type_ = kDoubleArray;
}
void CommandResult::set(std::vector<std::string> values) {
    clear();
    strings_ = std::move(values);
    type_ = kStringArray;
}

// Copied element by element into a std::vector; an empty array still gives a kIntArray result, not
// kNone.
void CommandResult::set(const MIntArray& values) {
    std::vector<int> items(values.length());
    for (unsigned int i = 0; i < values.length(); ++i) items[i] = values[i];
    set(std::move(items));
}
void CommandResult::set(const MDoubleArray& values) {
    std::vector<double> items(values.length());
    for (unsigned int i = 0; i < values.length(); ++i) items[i] = values[i];
    set(std::move(items));
}
void CommandResult::set(const MStringArray& values) {
    std::vector<std::string> items(values.length());
    for (unsigned int i = 0; i < values.length(); ++i) items[i] = mayahost::stdString(values[i]);
    set(std::move(items));
}

namespace {

// Up to 10 significant digits with trailing zeros dropped: 0.1 + 0.2 gives "0.3" and 1e20 gives
// "1e+20".
std::string formatDouble(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

}  // namespace

// Turns any result into a string array; as only one vector holds values, the order in which the
// vectors are walked does not change the outcome.
void CommandResult::toStrings() {
    std::vector<std::string> texts = strings_;
    for (int v : ints_) texts.push_back(std::to_string(v));
    for (double v : doubles_) texts.push_back(formatDouble(v));
    set(std::move(texts));
}

void CommandResult::append(int value) {
    // Appending 1 then 2 to an empty result gives the int array {1, 2}.
    if (type_ == kNone || type_ == kInt || type_ == kIntArray) {
        ints_.push_back(value);
        type_ = kIntArray;
    } else if (type_ == kDouble || type_ == kDoubleArray) {
        // A double result stays double: the int is widened and appended by the double overload.
        append(static_cast<double>(value));
    } else {
        // A string result takes the int as its decimal text.
        append(std::to_string(value));
    }
}

void CommandResult::append(double value) {
    // An int result is first moved into doubles (set clears ints_ and makes the type
    // kDoubleArray), so the branch below appends; {1, 2} plus 2.5 gives {1.0, 2.0, 2.5}.
    if (type_ == kInt || type_ == kIntArray) {
        std::vector<double> values(ints_.begin(), ints_.end());
        set(std::move(values));
    }
    if (type_ == kNone || type_ == kDouble || type_ == kDoubleArray) {
        doubles_.push_back(value);
        type_ = kDoubleArray;
    } else {
        // A string result takes the value as formatDouble writes it, so 1.0 / 3 appends
        // "0.3333333333".
        append(formatDouble(value));
    }
}

void CommandResult::append(const std::string& value) {
    // A numeric result is turned into strings first: the ints {1, 2} plus "a" give {"1", "2",
    // "a"}.
    if (type_ != kNone && type_ != kString && type_ != kStringArray) toStrings();
    strings_.push_back(value);
    type_ = kStringArray;
}

// Walks all three vectors even though only one holds values; a kNone result gives "".
std::string CommandResult::toString() const {
    std::string out;
    bool first = true;
    auto add = [&](const std::string& text) {
        if (!first) out += ' ';
        out += text;
        first = false;
    };
    for (int v : ints_) add(std::to_string(v));
    for (double v : doubles_) add(formatDouble(v));
    for (const std::string& s : strings_) add(s);
    return out;
}

// ---- registry

namespace {

// A non-null creator marks a plug-in command; that is what executeStatement dispatches on and what
// deregisterPluginCommand requires.
struct Entry {
    BuiltinCommand builtin;
    MCreatorFunction creator = nullptr;
};

// The lock guards only the map: findCommand copies an entry out and releases the lock before the
// command runs, so a command that runs or registers other commands does not block on the
// non-recursive mutex.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry> commands;
};

// Never destroyed: plug-ins may deregister their commands while the process exits.
Registry& registry() {
    // A function-local static is made on first use, so registrations from static initializers in
    // other files find it ready whatever their order.
    static auto* instance = new Registry;
    return *instance;
}

// The first character must be a letter or '_' and every other one a letter, digit or '_'; "2d",
// "poly-cube" and "" are rejected.
bool isCommandName(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Built-in and plug-in commands share one namespace; emplace does not replace, so a second
// registration of any name fails.
MStatus addCommand(const std::string& name, Entry entry) {
    if (!isCommandName(name))
        return mayahost::statusWithText(MS::kInvalidParameter,
                       ("\"" + name + "\" is not a valid command name").c_str());
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.commands.emplace(name, std::move(entry)).second)
        return mayahost::statusWithText(MS::kInvalidParameter, ("command \"" + name + "\" already exists").c_str());
    return MS::kSuccess;
}

bool findCommand(const std::string& name, Entry& entry) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.commands.find(name);
    if (it == r.commands.end()) return false;
    entry = it->second;
    return true;
}

// The result of the plug-in command whose doIt is running, set by ResultScope in runPluginCommand.
CommandResult* runningPluginResult = nullptr;
bool forScript = false;
int nestingDepth = 0;
// A command that runs itself fails once 200 statements are nested, instead of recursing until the
// stack runs out.
const int kMaxNesting = 200;

MStatus runPluginCommand(const std::string& name, MCreatorFunction creator, const MArgList& args,
                         CommandResult& result) {
    // The unique_ptr owns the created command and deletes it once doIt returns or throws.
    std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(creator()));
    if (!command) {
        MGlobal::displayError(("the plug-in's creator for " + name + " made no command").c_str());
        return MS::kFailure;
    }
    command->setCommandString(name.c_str());
    // The destructor restores the outer pointer on every exit, exceptions included, so an outer
    // plug-in command writes to its own result again after a nested one.
    struct ResultScope {
        CommandResult* saved;
        explicit ResultScope(CommandResult* r) : saved(runningPluginResult) {
            runningPluginResult = r;
        }
        ~ResultScope() { runningPluginResult = saved; }
    } scope(&result);
    return command->doIt(args);
}

}  // namespace

MStatus registerBuiltinCommand(const std::string& name, BuiltinCommand command) {
    if (!command) return mayahost::statusWithText(MS::kInvalidParameter, "a built-in command needs a function");
    return addCommand(name, Entry{std::move(command), nullptr});
}

MStatus registerPluginCommand(const std::string& name, MCreatorFunction creator) {
    if (!creator) return mayahost::statusWithText(MS::kInvalidParameter, "a plug-in command needs a creator");
    return addCommand(name, Entry{BuiltinCommand(), creator});
}

// Only entries with a creator can be removed; a built-in name gives kNotFound.
MStatus deregisterPluginCommand(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.commands.find(name);
    if (it == r.commands.end() || !it->second.creator)
        return mayahost::statusWithText(MS::kNotFound, ("no plug-in command \"" + name + "\"").c_str());
    r.commands.erase(it);
    return MS::kSuccess;
}

bool commandExists(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.commands.count(name) != 0;
}

// Runs during static initialization through the macro and cannot return a status, so a failure is
// displayed; a null name becomes "", which addCommand rejects.
BuiltinRegistration::BuiltinRegistration(const char* name, BuiltinCommand command) {
    MStatus status = registerBuiltinCommand(name ? name : "", std::move(command));
    if (!status) MGlobal::displayError(("built-in command: " + mayahost::stdString(status.errorString())).c_str());
}

// Outside a plug-in command all writes go to one shared scratch result, which executeStatement
// never reads.
CommandResult& currentPluginResult() {
    static CommandResult scratch;
    return runningPluginResult ? *runningPluginResult : scratch;
}

MStatus executeStatement(const Statement& statement, CommandResult& result) {
    // Cleared first, so an unknown or failing command leaves kNone unless it wrote something
    // itself.
    result.clear();
    Entry entry;
    if (!findCommand(statement.command, entry)) {
        MGlobal::displayError(("Cannot find procedure \"" + statement.command + "\".").c_str());
        return MS::kNotFound;
    }
    // Checked before the increment: 200 statements may be nested, the 201st fails.
    if (nestingDepth >= kMaxNesting) {
        MGlobal::displayError(("commands nested more than " + std::to_string(kMaxNesting) +
                               " deep at " + statement.command)
                                  .c_str());
        return MS::kFailure;
    }
    const MArgList args = ArgListAccess::fromArguments(statement.args);
    // Snapshot for the check below that decides whether the command already displayed its own
    // error.
    const unsigned long errorsBefore = errorsShown();
    ++nestingDepth;
    MStatus status;
    std::string thrown;
    // Exceptions are caught so nestingDepth is always decremented and the failure is reported as a
    // status.
    try {
        status = entry.creator ? runPluginCommand(statement.command, entry.creator, args, result)
                               : entry.builtin(args, result);
    } catch (const std::exception& e) {
        thrown = e.what();
    } catch (...) {
        thrown = "unknown exception";
    }
    --nestingDepth;
    if (!thrown.empty()) {
        // The command's name prefixes the exception's what() text, as "polyCube: <what()>".
        status = mayahost::statusWithText(MS::kFailure, (statement.command + ": " + thrown).c_str());
        MGlobal::displayError(status.errorString());
    } else if (!status && errorsShown() == errorsBefore) {
        MGlobal::displayError(status.errorString());
    }
    return status;
}

void printResult(const CommandResult& result) {
    std::printf("%s\n", result.toString().c_str());
    std::fflush(stdout);
}

bool runningForScript() { return forScript; }

// forScript becomes true only when the caller gives no result, and is restored for nested or later
// runs.
MStatus executeText(const std::string& text, const std::string& sourceName, CommandResult* result) {
    struct ScriptScope {
        bool saved;
        explicit ScriptScope(bool script) : saved(forScript) { forScript = script; }
        ~ScriptScope() { forScript = saved; }
    } scope(result == nullptr);
    // Every statement writes into the same out and executeStatement clears it first, so the caller
    // sees only the last statement's result.
    CommandResult scratch;
    CommandResult& out = result ? *result : scratch;
    out.clear();
    const std::string where = sourceName.empty() ? "" : sourceName + " ";
    std::vector<Statement> statements;
    std::string error;
    // The whole text is parsed before anything runs, so a syntax error anywhere runs no statement.
    if (!parseStatements(text, statements, error)) {
        MGlobal::displayError((where + error).c_str());
        return mayahost::statusWithText(MS::kInvalidParameter, (where + error).c_str());
    }
    for (const Statement& statement : statements) {
        const std::string at = where + "line " + std::to_string(statement.line) + ": ";
        // Checked before each statement, the first included, so a pending interrupt runs nothing
        // more; it does not stop a statement already running.
        if (interruptPending()) {
            MGlobal::displayError((at + "interrupted").c_str());
            return mayahost::statusWithText(MS::kFailure, (at + "interrupted").c_str());
        }
        MStatus status = executeStatement(statement, out);
        // The first failure ends the run; out keeps whatever the failing command left in it.
        if (!status) {
            MGlobal::displayError((at + statement.command + " failed").c_str());
            return status;
        }
    }
    return MS::kSuccess;
}

MStatus executeFile(const std::string& path, CommandResult* result) {
    // Displays the message and also returns it as the status text, so callers get the same words.
    auto failure = [&path](MS::MStatusCode code, const std::string& why) {
        const std::string message = "Cannot read file \"" + path + "\": " + why;
        MGlobal::displayError(message.c_str());
        return mayahost::statusWithText(code, message.c_str());
    };
    const RegularFile input = openRegularFile(path);
    // A missing file gives kNotFound; any other failure to open gives kFailure with
    // openRegularFile's reason.
    if (!input.file) return failure(input.missing ? MS::kNotFound : MS::kFailure, input.failure);
    std::string text;
    // Read in 64 KiB chunks until fread returns 0; ferror then tells a read error from the end of
    // the file.
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, input.file.get())) > 0)
        text.append(buffer, got);
    if (std::ferror(input.file.get())) return failure(MS::kFailure, std::strerror(errno));
    return executeText(text, path, result);
}

}  // namespace mayahost
