/*
 * Records the flags, positional argument types and object requirements that a command declares.
 * addFlag, makeFlagMultiUse and duplicate checks all go through findFlag. findFlag matches a name,
 * with or without its leading dash, against both short and long names, so either spelling finds a
 * flag. The code here only validates and stores declarations; it parses no command text.
 */
#include <maya/MSyntax.h>

#include "data/HostText.h"

namespace {

// Strips exactly one leading dash: "-n" gives "n" and "--n" gives "-n", while null gives an empty
// name.
std::string bareName(const char* name) {
    if (!name) return std::string();
    return name[0] == '-' ? name + 1 : name;
}

}  // namespace

MSyntax::Flag* MSyntax::findFlag(const char* name) {
    const std::string bare = bareName(name);
    // An empty name, or a lone "-", matches no flag.
    if (bare.empty()) return nullptr;
    for (Flag& flag : flags_)
        if (flag.shortName == bare || flag.longName == bare) return &flag;
    return nullptr;
}

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType argType1,
                         MArgType argType2, MArgType argType3, MArgType argType4, MArgType argType5,
                         MArgType argType6) {
    Flag flag;
    flag.shortName = bareName(shortName);
    flag.longName = bareName(longName);
    if (flag.shortName.empty() || flag.longName.empty())
        return mayahost::statusWithText(MS::kInvalidParameter,
                       "MSyntax::addFlag: a flag needs a short and a long name");
    // Either name clashing with any existing short or long name rejects the flag, so "n" cannot be
    // one flag's short name and another flag's long name.
    if (findFlag(shortName) || findFlag(longName))
        return mayahost::statusWithText(MS::kInvalidParameter, ("MSyntax::addFlag: flag -" + flag.shortName + "/-" +
                                               flag.longName + " is already declared")
                                                  .c_str());
    // Argument types are taken up to the first kNoArg, so addFlag("-n", "-name", kString) stores
    // one type, and anything after a kNoArg is dropped.
    for (MArgType type : {argType1, argType2, argType3, argType4, argType5, argType6}) {
        if (type == kNoArg) break;
        flag.argTypes.push_back(type);
    }
    flags_.push_back(std::move(flag));
    return MS::kSuccess;
}

MStatus MSyntax::makeFlagMultiUse(const char* flagName) {
    Flag* flag = findFlag(flagName);
    if (!flag) return mayahost::statusWithText(MS::kInvalidParameter, "MSyntax::makeFlagMultiUse: unknown flag");
    flag->multiUse = true;
    return MS::kSuccess;
}

MStatus MSyntax::addArg(MArgType arg) {
    if (arg <= kNoArg || arg >= kLastArgType)
        return mayahost::statusWithText(MS::kInvalidParameter, "MSyntax::addArg: not an argument type");
    args_.push_back(arg);
    return MS::kSuccess;
}

MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects) {
    // With no maximum given, the limit is the largest unsigned int.
    return setObjectType(objectFormat, minimumObjects, 0xffffffffu);
}

MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects,
                               unsigned int maximumObjects) {
    // A minimum above the maximum is rejected, and so is a format outside the valid enumerators.
    if (objectFormat <= kInvalidObjectFormat || objectFormat >= kLastObjectFormat ||
        minimumObjects > maximumObjects)
        return mayahost::statusWithText(MS::kInvalidParameter, "MSyntax::setObjectType: bad object format or count");
    objectFormat_ = objectFormat;
    minObjects_ = minimumObjects;
    maxObjects_ = maximumObjects;
    return MS::kSuccess;
}

void MSyntax::useSelectionAsDefault(bool useSelectionList) { useSelection_ = useSelectionList; }

// Resetting to a default-constructed value drops every flag, argument and object setting at once.
void MSyntax::clear() { *this = MSyntax(); }
