/*
 * A compute reads and writes its node's values through one node pointer. Each call picks a value
 * by plug or by attribute and returns a handle, single or array, for reading input or writing
 * output; setClean and isClean work on the same plug or attribute.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MPlug.h>

namespace mayahost {
class Node;
struct HostAccess;
}

// A node's stored values, as its compute sees them. Reading an input makes it current first.
class OPENMAYA_EXPORT MDataBlock {
public:
    MDataHandle inputValue(const MPlug& plug, MStatus* status = nullptr);
    MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
    MDataHandle outputValue(const MPlug& plug, MStatus* status = nullptr);
    MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
    MArrayDataHandle inputArrayValue(const MPlug& plug, MStatus* status = nullptr);
    MArrayDataHandle inputArrayValue(const MObject& attribute, MStatus* status = nullptr);
    MArrayDataHandle outputArrayValue(const MPlug& plug, MStatus* status = nullptr);
    MArrayDataHandle outputArrayValue(const MObject& attribute, MStatus* status = nullptr);
    MStatus setClean(const MPlug& plug);
    MStatus setClean(const MObject& attribute);
    bool isClean(const MPlug& plug);
    bool isClean(const MObject& attribute);

private:
    friend struct mayahost::HostAccess;
    // Only the host, through HostAccess, makes a block, bound to the node whose values it serves.
    explicit MDataBlock(mayahost::Node* node) : node_(node) {}

    // Always set by the explicit constructor, since no default constructor is declared.
    mayahost::Node* node_;
};
