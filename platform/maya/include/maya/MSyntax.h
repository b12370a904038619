/*
 * Records a command's declaration: flags with up to six argument types each, positional argument
 * types, the object format with its count bounds, and whether query, edit and a selection default
 * apply.
 */
#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <string>
#include <vector>

// A command's declared flags and arguments. The host keeps the declaration; commands read
// their arguments from MArgList.
class OPENMAYA_EXPORT MSyntax {
public:
    enum MArgType {
        kInvalidArgType,
        kNoArg,
        kBoolean,
        kLong,
        kDouble,
        kString,
        kUnsigned,
        kDistance,
        kAngle,
        kTime,
        kSelectionItem,
        kLastArgType
    };
    enum MObjectFormat {
        kInvalidObjectFormat,
        kNone,
        kStringObjects,
        kSelectionList,
        kLastObjectFormat
    };

    // Fails with kInvalidParameter when a name is missing or already declared.
    MStatus addFlag(const char* shortName, const char* longName, MArgType argType1 = kNoArg,
                    MArgType argType2 = kNoArg, MArgType argType3 = kNoArg,
                    MArgType argType4 = kNoArg, MArgType argType5 = kNoArg,
                    MArgType argType6 = kNoArg);
    MStatus makeFlagMultiUse(const char* flagName);
    MStatus addArg(MArgType arg);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects = 0);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects,
                          unsigned int maximumObjects);
    void useSelectionAsDefault(bool useSelectionList);
    // These two only record the choice; they return nothing and cannot fail.
    void enableQuery(bool supportsQuery = true) { query_ = supportsQuery; }
    void enableEdit(bool supportsEdit = true) { edit_ = supportsEdit; }
    void clear();

private:
    // One declared flag: its two names, its argument types and whether it may be given more than
    // once.
    struct Flag {
        std::string shortName, longName;
        std::vector<MArgType> argTypes;
        bool multiUse = false;
    };
    Flag* findFlag(const char* name);
    std::vector<Flag> flags_;
    std::vector<MArgType> args_;
    MObjectFormat objectFormat_ = kNone;
    // Until changed, no object count is required and the upper bound is the largest unsigned
    // value.
    unsigned int minObjects_ = 0, maxObjects_ = 0xffffffffu;
    bool useSelection_ = false, query_ = false, edit_ = false;
};

#ifndef MAYAHOST_CREATE_SYNTAX_FUNCTION
#define MAYAHOST_CREATE_SYNTAX_FUNCTION
// A function that returns a fresh MSyntax; the guard keeps the typedef from being declared twice
// when another header declares it first.
typedef MSyntax (*MCreateSyntaxFunction)();
#endif
