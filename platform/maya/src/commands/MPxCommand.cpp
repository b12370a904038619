/*
 * Gives plug-in commands their base behaviour. Undo and redo succeed without doing anything, and
 * messages go through MGlobal's display functions. Every result setter writes into the shared
 * object returned by currentPluginResult rather than into the command instance, so a command's
 * output is whatever that object holds when the command finishes.
 */
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStringArray.h>

#include "commands/CommandRegistry.h"
#include "data/HostText.h"

using mayahost::currentPluginResult;

MPxCommand::MPxCommand() = default;
MPxCommand::~MPxCommand() = default;

MStatus MPxCommand::undoIt() { return MS::kSuccess; }
MStatus MPxCommand::redoIt() { return MS::kSuccess; }
// Reports whatever setUndoable last stored.
bool MPxCommand::isUndoable() const { return undoable_; }
bool MPxCommand::hasSyntax() const { return true; }

MStatus MPxCommand::setUndoable(bool state) {
    undoable_ = state;
    return MS::kSuccess;
}

MStatus MPxCommand::setCommandString(const MString& text) {
    commandString_ = text;
    return MS::kSuccess;
}

void MPxCommand::displayInfo(const MString& theInfo) { MGlobal::displayInfo(theInfo); }
// The second argument is ignored by both this overload and displayError.
void MPxCommand::displayWarning(const MString& theWarning, bool) {
    MGlobal::displayWarning(theWarning);
}
void MPxCommand::displayError(const MString& theError, bool) { MGlobal::displayError(theError); }

void MPxCommand::clearResult() { currentPluginResult().clear(); }
// Booleans are stored as the ints 1 and 0, both when set and when appended.
void MPxCommand::setResult(bool result) { currentPluginResult().set(result ? 1 : 0); }
void MPxCommand::setResult(int result) { currentPluginResult().set(result); }
void MPxCommand::setResult(unsigned int result) {
    // Stored as int, so a value above INT_MAX cannot keep its value through this cast.
    currentPluginResult().set(static_cast<int>(result));
}
void MPxCommand::setResult(double result) { currentPluginResult().set(result); }
void MPxCommand::setResult(const char* result) { currentPluginResult().set(result); }
void MPxCommand::setResult(const MString& result) { currentPluginResult().set(result); }
void MPxCommand::setResult(const MIntArray& result) { currentPluginResult().set(result); }
void MPxCommand::setResult(const MDoubleArray& result) { currentPluginResult().set(result); }
void MPxCommand::setResult(const MStringArray& result) { currentPluginResult().set(result); }
void MPxCommand::appendToResult(bool result) { currentPluginResult().append(result ? 1 : 0); }
void MPxCommand::appendToResult(int result) { currentPluginResult().append(result); }
void MPxCommand::appendToResult(double result) { currentPluginResult().append(result); }
void MPxCommand::appendToResult(const char* result) {
    // A null pointer is appended as an empty string.
    currentPluginResult().append(std::string(result ? result : ""));
}
void MPxCommand::appendToResult(const MString& result) {
    currentPluginResult().append(mayahost::stdString(result));
}
// Asks the shared result, so the answer reflects every set and append made so far for the running
// command.
bool MPxCommand::isCurrentResultArray() { return currentPluginResult().isArray(); }
