/*
 * A plug names a place on a node: the node handle plus a path of steps, each an attribute and an
 * element index. The navigation methods (element, child, parent, array) return other plugs.
 * getValue/setValue and the as/set shortcuts read and write the value, and the connection queries
 * report wiring. Comparing a plug with an attribute object looks only at its attribute, as compute
 * does to tell which output is asked for.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MDGContext.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>

#include <vector>

class MPlugArray;
class MIntArray;

namespace mayahost {
class Attribute;
struct HostAccess;
}

// One attribute of one node (or an element or child of it): its value and connections.
class OPENMAYA_EXPORT MPlug {
public:
    // A default plug has a null node handle and an empty path.
    MPlug() = default;
    MPlug(const MObject& node, const MObject& attribute);

    bool isNull(MStatus* status = nullptr) const;
    MObject node(MStatus* status = nullptr) const;
    MObject attribute(MStatus* status = nullptr) const;
    // "node.attribute[3].child"
    MString name(MStatus* status = nullptr) const;
    MString info(MStatus* status = nullptr) const;
    MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                        bool includeInstancedIndices = false, bool useAlias = false,
                        bool useFullAttributePath = false, bool useLongNames = false,
                        MStatus* status = nullptr) const;

    bool isArray(MStatus* status = nullptr) const;
    bool isElement(MStatus* status = nullptr) const;
    bool isCompound(MStatus* status = nullptr) const;
    bool isChild(MStatus* status = nullptr) const;
    unsigned int logicalIndex(MStatus* status = nullptr) const;
    MPlug elementByLogicalIndex(unsigned int index, MStatus* status = nullptr) const;
    MPlug elementByPhysicalIndex(unsigned int index, MStatus* status = nullptr) const;
    unsigned int numElements(MStatus* status = nullptr) const;
    unsigned int evaluateNumElements(MStatus* status = nullptr) const;
    int getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status = nullptr) const;
    MPlug array(MStatus* status = nullptr) const;
    MPlug parent(MStatus* status = nullptr) const;
    unsigned int numChildren(MStatus* status = nullptr) const;
    MPlug child(unsigned int index, MStatus* status = nullptr) const;
    MPlug child(const MObject& attribute, MStatus* status = nullptr) const;
    MStatus selectAncestorLogicalIndex(unsigned int index, const MObject& attribute = MObject::kNullObj);

    bool isConnected(MStatus* status = nullptr) const;
    bool isSource(MStatus* status = nullptr) const;
    bool isDestination(MStatus* status = nullptr) const;
    bool connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status = nullptr) const;

    // Each reader fills value through the out parameter and returns the outcome; the context
    // defaults to the shared fsNormal object, passed by non-const reference.
    MStatus getValue(bool& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(char& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(short& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(int& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(float& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(double& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(MString& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(MTime& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus getValue(MObject& value, MDGContext& ctx = MDGContext::fsNormal) const;
    MStatus setValue(bool value);
    MStatus setValue(char value);
    MStatus setValue(short value);
    MStatus setValue(int value);
    MStatus setValue(float value);
    MStatus setValue(double value);
    MStatus setValue(const MString& value);
    // A C string is wrapped in an MString and written through the MString overload, so both behave
    // alike.
    MStatus setValue(const char* value) { return setValue(MString(value)); }
    MStatus setValue(const MTime& value);
    MStatus setValue(MObject& value);

    // These readers return the value directly and pass the outcome back through ReturnStatus
    // instead of a return code.
    bool asBool(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    short asShort(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    int asInt(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    float asFloat(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    double asDouble(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    MString asString(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    MTime asMTime(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    MObject asMObject(MDGContext& ctx = MDGContext::fsNormal, MStatus* ReturnStatus = NULL) const;
    // Each named setter only forwards to the matching setValue overload, so either spelling may be
    // used.
    MStatus setBool(bool value) { return setValue(value); }
    MStatus setShort(short value) { return setValue(value); }
    MStatus setInt(int value) { return setValue(value); }
    MStatus setFloat(float value) { return setValue(value); }
    MStatus setDouble(double value) { return setValue(value); }
    MStatus setString(const MString& value) { return setValue(value); }
    MStatus setMTime(const MTime& value) { return setValue(value); }
    MStatus setMObject(MObject& value) { return setValue(value); }

    // Compares the plug's attribute: `plug == aOutput` inside compute.
    bool operator==(const MObject& attribute) const;
    // Defined as the negation of operator== against an attribute, so the two can never both be
    // true.
    bool operator!=(const MObject& attribute) const { return !(*this == attribute); }
    bool operator==(const MPlug& other) const;
    bool operator!=(const MPlug& other) const { return !(*this == other); }

private:
    friend struct mayahost::HostAccess;
    // One link of the plug's path, pairing an attribute with the element of it that is meant.
    struct Step {
        const mayahost::Attribute* attribute;
        int index;  // logical element index, -1 for the whole attribute
        // Steps match only when they point at the very same attribute object with the same index,
        // so one attribute at two element indices gives two different steps.
        bool operator==(const Step& o) const { return attribute == o.attribute && index == o.index; }
        bool operator!=(const Step& o) const { return !(*this == o); }
    };
    // Building a plug from an explicit path is private, so outside code must start from the
    // node/attribute constructor or the navigation methods.
    MPlug(const MObject& node, std::vector<Step> path) : node_(node), path_(std::move(path)) {}

    MStatus readNumber(int component, double& value) const;
    MStatus writeNumber(double value);

    // Both fields are empty in a default plug: a null node and no steps.
    MObject node_;
    std::vector<Step> path_;
};
