/*
 * Splits a command's argument list into positional texts and flag values, matching flags by short
 * or long name against the caller's specs and filing values under the long name. Commands then
 * read flags as text or numbers with fallbacks. Each error is shown to the user and returned as a
 * failed status with the same message.
 */
#include "commands/CommandArgs.h"
#include "data/HostText.h"

#include <maya/MGlobal.h>

#include "commands/ArgListAccess.h"

namespace mayahost {

MStatus commandError(const char* command, const std::string& text) {
    std::string message = std::string(command) + ": " + text;
    MGlobal::displayError(message.c_str());
    return mayahost::statusWithText(MS::kFailure, message.c_str());
}

MStatus CommandArgs::parse(const char* command, const MArgList& args, const std::vector<FlagSpec>& specs,
                           CommandArgs& out) {
    out.command = command;
    for (unsigned i = 0; i < args.length(); ++i) {
        std::string arg = args.asString(i).asChar();
        if (ArgListAccess::kind(args, i) != ArgKind::kFlag) {
            out.positional.push_back(arg);
            continue;
        }
        const FlagSpec* spec = nullptr;
        for (const FlagSpec& s : specs)
            if (arg == std::string("-") + s.shortName || arg == std::string("-") + s.longName) spec = &s;
        if (!spec) return commandError(command, "Invalid flag '" + arg + "'");
        std::vector<std::string>& values = out.flags[spec->longName];
        for (int v = 0; v < spec->values; ++v) {
            // Values are taken from the following arguments whatever their kind, so a flag with
            // two values consumes the next two arguments even if one looks like a flag.
            if (++i >= args.length()) return commandError(command, "Flag '" + arg + "' needs a value");
            values.push_back(args.asString(i).asChar());
        }
    }
    return MS::kSuccess;
}

std::string CommandArgs::text(const std::string& longName, const std::string& fallback) const {
    auto it = flags.find(longName);
    return it == flags.end() || it->second.empty() ? fallback : it->second[0];
}

MStatus CommandArgs::number(const std::string& longName, double fallback, double& value) const {
    value = fallback;
    // An absent flag leaves value at fallback and succeeds; present text beyond the range of a
    // double fails rather than becoming infinity.
    if (!has(longName)) return MS::kSuccess;
    std::string t = text(longName);
    switch (readNumber(t, value)) {
        case NumberRead::kNumber: return MS::kSuccess;
        case NumberRead::kBeyondRange:
            return commandError(command, "-" + longName + ": " + beyondRangeText(t));
        case NumberRead::kNotANumber: break;
    }
    return commandError(command, "-" + longName + " needs a number, not \"" + t + "\"");
}

}  // namespace mayahost
