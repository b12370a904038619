/*
 * Implements MArgList over a vector of (kind, text) pairs: every argument is kept as text and the
 * typed getters parse it on each call with the command language's number rules. The as* functions
 * wrap the get overloads, returning 0, false or an empty string on failure and passing the status
 * through the optional pointer. ArgListAccess is how parsed Arguments get in and how their kinds
 * come back out, since MArgList's own interface has no kinds.
 */
#include <maya/MArgList.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "commands/ArgListAccess.h"
#include "commands/CommandLanguage.h"
#include "data/HostText.h"

using mayahost::ArgKind;

// Returned by flagIndex when no flag matches.
const unsigned int MArgList::kInvalidArgIndex = 0xffffffffu;

namespace {

MStatus invalid(const std::string& text) { return mayahost::statusWithText(MS::kInvalidParameter, text.c_str()); }

// A null status pointer makes the status be dropped.
void report(MStatus* out, const MStatus& status) {
    if (out) *out = status;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

MStatus beyondRange(const std::string& text) {
    return invalid("argument " + quoted(text) + " is beyond the range of a number");
}

// The shortest text that reads back as exactly value.
std::string exactText(double value) {
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

}  // namespace

unsigned int MArgList::length(MStatus* ReturnStatus) const {
    report(ReturnStatus, MS::kSuccess);
    return static_cast<unsigned int>(args_.size());
}

// The message gives the count, as "no argument at index 3 (there are 2)".
MStatus MArgList::get(unsigned int index, MString& value) const {
    if (index >= args_.size())
        return invalid("no argument at index " + std::to_string(index) + " (there are " +
                       std::to_string(args_.size()) + ")");
    value = mayahost::mString(args_[index].text);
    return MS::kSuccess;
}

MStatus MArgList::get(unsigned int index, int& value) const {
    MString text;
    MStatus status = get(index, text);
    if (!status) return status;
    // The text must be an integer as the language writes it, so "1.0" and "1e3" are rejected
    // rather than cut short by strtoll.
    if (!mayahost::isIntegerText(mayahost::stdString(text)))
        return invalid("argument " + quoted(mayahost::stdString(text)) + " is not an integer");
    // errno is reset so ERANGE can only come from this strtoll; "3000000000" fits in long long but
    // exceeds INT_MAX and is rejected.
    errno = 0;
    long long parsed = std::strtoll(text.asChar(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return invalid("integer argument " + mayahost::stdString(text) + " is out of range");
    value = static_cast<int>(parsed);
    return MS::kSuccess;
}

MStatus MArgList::get(unsigned int index, double& value) const {
    MString text;
    MStatus status = get(index, text);
    if (!status) return status;
    switch (mayahost::readNumber(mayahost::stdString(text), value)) {
        case mayahost::NumberRead::kNumber: return MS::kSuccess;
        case mayahost::NumberRead::kBeyondRange: return beyondRange(mayahost::stdString(text));
        case mayahost::NumberRead::kNotANumber: break;
    }
    return invalid("argument " + quoted(mayahost::stdString(text)) + " is not a number");
}

MStatus MArgList::get(unsigned int index, bool& value) const {
    MString text;
    MStatus status = get(index, text);
    if (!status) return status;
    const std::string t = mayahost::stdString(text);
    double number = 0;
    // Numbers come first: "0" and "0.0" are false, "2" and "-1" true; then the six words are
    // tried.
    const mayahost::NumberRead read = mayahost::readNumber(t, number);
    if (read == mayahost::NumberRead::kBeyondRange) {
        return beyondRange(t);
    } else if (read == mayahost::NumberRead::kNumber) {
        value = number != 0.0;
    } else if (t == "true" || t == "on" || t == "yes") {
        value = true;
    } else if (t == "false" || t == "off" || t == "no") {
        value = false;
    } else {
        return invalid("argument " + quoted(t) + " is not a boolean");
    }
    return MS::kSuccess;
}

int MArgList::asInt(unsigned int index, MStatus* ReturnStatus) const {
    int value = 0;
    report(ReturnStatus, get(index, value));
    return value;
}

double MArgList::asDouble(unsigned int index, MStatus* ReturnStatus) const {
    double value = 0.0;
    report(ReturnStatus, get(index, value));
    return value;
}

bool MArgList::asBool(unsigned int index, MStatus* ReturnStatus) const {
    bool value = false;
    report(ReturnStatus, get(index, value));
    return value;
}

MString MArgList::asString(unsigned int index, MStatus* ReturnStatus) const {
    MString value;
    report(ReturnStatus, get(index, value));
    return value;
}

// Either name may be given with or without its dash; the index of the first flag argument matching
// either is returned.
unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
    auto bare = [](const char* name) -> std::string {
        if (!name) return std::string();
        return name[0] == '-' ? name + 1 : name;
    };
    const std::string shortName = bare(shortFlag), longName = bare(longFlag);
    for (size_t i = 0; i < args_.size(); ++i) {
        const Arg& arg = args_[i];
        // Only flag arguments match: a string argument "-q" passed in quotes is not a flag.
        if (static_cast<ArgKind>(arg.kind) != ArgKind::kFlag) continue;
        const std::string name = arg.text.substr(1);
        if ((!shortName.empty() && name == shortName) || (!longName.empty() && name == longName))
            return static_cast<unsigned int>(i);
    }
    return kInvalidArgIndex;
}

MArgList& MArgList::addArg(bool arg) {
    // A bool is kept as the integer text "1" or "0", which get(bool) reads back through
    // readNumber.
    args_.push_back({static_cast<unsigned char>(ArgKind::kInt), arg ? "1" : "0"});
    return *this;
}

MArgList& MArgList::addArg(int arg) {
    args_.push_back({static_cast<unsigned char>(ArgKind::kInt), std::to_string(arg)});
    return *this;
}

MArgList& MArgList::addArg(double arg) {
    // Exact text, so get(double) returns the very value added.
    args_.push_back({static_cast<unsigned char>(ArgKind::kFloat), exactText(arg)});
    return *this;
}

MArgList& MArgList::addArg(const MString& arg) {
    const std::string t = mayahost::stdString(arg);
    // A dash followed by a letter makes a flag: "-q" is a flag, while "-1" and "-" stay strings.
    bool flag = t.size() > 1 && t[0] == '-' &&
                ((t[1] >= 'a' && t[1] <= 'z') || (t[1] >= 'A' && t[1] <= 'Z'));
    args_.push_back({static_cast<unsigned char>(flag ? ArgKind::kFlag : ArgKind::kString), t});
    return *this;
}

namespace mayahost {

MArgList ArgListAccess::fromArguments(const std::vector<Argument>& args) {
    MArgList list;
    for (const Argument& arg : args) append(list, arg.kind, arg.text);
    return list;
}

ArgKind ArgListAccess::kind(const MArgList& list, unsigned int index) {
    // An index past the end is reported as kWord, not as an error.
    if (index >= list.args_.size()) return ArgKind::kWord;
    return static_cast<ArgKind>(list.args_[index].kind);
}

void ArgListAccess::append(MArgList& list, ArgKind kind, const std::string& text) {
    list.args_.push_back({static_cast<unsigned char>(kind), text});
}

}  // namespace mayahost
