// Plugs: reading and writing node values by name, and their connections.
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <mayahost/ComputeCount.h>

#include <cmath>

#include "data/DataTypes.h"
#include "data/HostText.h"
#include "graph/NumberRange.h"
#include "graph/Scene.h"

using mayahost::Attribute;
using mayahost::Node;
using mayahost::PlugRef;
using mayahost::Scene;
using mayahost::Slot;

namespace {

MStatus invalidPlug() { return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The plug is null or its node was deleted"); }
MStatus wrongType(const PlugRef& plug, const char* what) {
    return mayahost::statusWithText(MS::kInvalidParameter, MString("(kInvalidParameter): ") + plug.name().c_str() + " does not hold " + what);
}

// Lets every method take a null status pointer.
void report(MStatus* status, const MStatus& value) {
    if (status) *status = value;
}

// Builds a scene plug reference from a node handle and a path. It fails when the handle is not a
// live node (nodeOf rejects deleted ones) or when the path is empty, which is how a null MPlug is
// held.
bool resolve(const MObject& nodeObject, const mayahost::PlugPath& path, PlugRef& plug) {
    Node* node = mayahost::nodeOf(nodeObject);
    if (!node || path.empty()) return false;
    plug.node = node->shared_from_this();
    plug.path = path;
    return true;
}

// The kinds whose single value lives in a slot's number array, so that it can be read and written
// as a double.
bool isNumericKind(const Attribute* a) {
    using K = Attribute::Kind;
    return a->kind == K::Numeric || a->kind == K::Enum || a->kind == K::Time || a->kind == K::Angle ||
           a->kind == K::Distance;
}

// A plug's number read as an integer type, saturating where the type cannot hold it.
template <typename Int>
MStatus readWhole(const MPlug& plug, Int& value) {
    // Reads through the double path, so kind checks and evaluation are shared. number starts at
    // zero, so a failed read stores toNearest of 0 and returns the failing status.
    double number = 0;
    MStatus status = plug.getValue(number);
    value = mayahost::toNearest<Int>(number);
    return status;
}

}  // namespace

// Leaves the plug null unless the node is live and the first step of the attribute's path is a
// top-level attribute of the node's type. So an attribute from another type's definition gives a
// null plug.
MPlug::MPlug(const MObject& node, const MObject& attribute) {
    Node* n = mayahost::nodeOf(node);
    const Attribute* a = mayahost::attributeOf(attribute);
    if (!n || !a) return;
    mayahost::PlugPath path = mayahost::pathOf(a);
    if (!n->type->hasAttribute(path[0].attribute)) return;
    node_ = node;
    path_ = path;
}

// A plug turns null once its node is deleted, because nodeOf rejects dead nodes. The status is
// always success.
bool MPlug::isNull(MStatus* status) const {
    report(status, MS::kSuccess);
    return path_.empty() || !mayahost::nodeOf(node_);
}

// Returns the stored handle even for a null plug; only the status tells them apart.
MObject MPlug::node(MStatus* status) const {
    report(status, isNull() ? invalidPlug() : MStatus());
    return node_;
}

MObject MPlug::attribute(MStatus* status) const {
    report(status, isNull() ? invalidPlug() : MStatus());
    if (path_.empty()) return MObject();
    // The const_cast is needed because an MObject holds a non-const HostObject. The aliasing
    // shared_ptr constructor with an empty owner makes the handle point at the attribute without
    // owning it or keeping it alive.
    auto* a = const_cast<Attribute*>(path_.back().attribute);
    return mayahost::objectFor(std::shared_ptr<mayahost::HostObject>(std::shared_ptr<void>(), a));
}

MString MPlug::name(MStatus* status) const {
    PlugRef plug;
    bool ok = resolve(node_, path_, plug);
    report(status, ok ? MStatus() : invalidPlug());
    return ok ? mayahost::mString(plug.name()) : MString();
}

MString MPlug::info(MStatus* status) const { return name(status); }

// Only includeNodeName and useLongNames change the result; the other flags are ignored.
MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool, bool useLongNames, MStatus* status) const {
    PlugRef plug;
    if (!resolve(node_, path_, plug)) {
        report(status, invalidPlug());
        return MString();
    }
    report(status, MS::kSuccess);
    std::string text;
    for (size_t i = 0; i < path_.size(); ++i) {
        // Steps above the last that carry no index are left out, while the last step always
        // appears. For example, path a[3] then b gives "a[3].b", and path a then b gives "b".
        if (i + 1 < path_.size() && path_[i].index < 0) continue;
        if (!text.empty()) text += ".";
        text += useLongNames ? path_[i].attribute->longName : path_[i].attribute->shortName;
        if (path_[i].index >= 0) text += "[" + std::to_string(path_[i].index) + "]";
    }
    return mayahost::mString(includeNodeName ? plug.node->name + "." + text : text);
}

// An array plug stands for the whole array: the last step is an array attribute with no index
// chosen. Once an index is set, the plug is an element instead.
bool MPlug::isArray(MStatus* status) const {
    report(status, MS::kSuccess);
    return !path_.empty() && path_.back().attribute->array && path_.back().index < 0;
}

bool MPlug::isElement(MStatus* status) const {
    report(status, MS::kSuccess);
    return !path_.empty() && path_.back().index >= 0;
}

bool MPlug::isCompound(MStatus* status) const {
    report(status, MS::kSuccess);
    return !path_.empty() && !path_.back().attribute->children.empty();
}

bool MPlug::isChild(MStatus* status) const {
    report(status, MS::kSuccess);
    // A child needs a step above it in the path, as well as an attribute with a compound parent.
    return path_.size() > 1 && path_.back().attribute->parent != nullptr;
}

unsigned int MPlug::logicalIndex(MStatus* status) const {
    bool ok = isElement();
    report(status, ok ? MStatus() : mayahost::statusWithText(MS::kFailure, "(kFailure): The plug is not an array element"));
    // Returns 0 on failure, which is also a valid index, so the status is the only signal.
    return ok ? unsigned(path_.back().index) : 0;
}

MPlug MPlug::elementByLogicalIndex(unsigned int index, MStatus* status) const {
    // Indices above the int range are refused because the path stores them as int. The element is
    // only named here; nothing is added to the scene's slot.
    if (!isArray() || index > 0x7fffffffu) {
        report(status, mayahost::statusWithText(MS::kFailure, "(kFailure): The plug is not an array"));
        return MPlug();
    }
    MPlug element = *this;
    element.path_.back().index = int(index);
    report(status, MS::kSuccess);
    return element;
}

// Logical indices of the elements the array's slot holds, in ascending order because elements is a
// std::map. The result is empty when the plug does not resolve or slotFor finds no slot.
static std::vector<unsigned> existingIndices(const MObject& nodeObject, const mayahost::PlugPath& path) {
    std::vector<unsigned> indices;
    PlugRef plug;
    if (!resolve(nodeObject, path, plug)) return indices;
    if (Slot* slot = Scene::current().slotFor(*plug.node, path, nullptr))
        for (auto& e : slot->elements) indices.push_back(e.first);
    return indices;
}

// A physical index is a position among the existing elements. With elements 0, 5 and 9, physical
// index 1 gives logical index 5 and physical index 3 fails.
MPlug MPlug::elementByPhysicalIndex(unsigned int index, MStatus* status) const {
    std::vector<unsigned> indices = existingIndices(node_, path_);
    if (!isArray() || index >= indices.size()) {
        report(status, mayahost::statusWithText(MS::kFailure, "(kFailure): No element at that position"));
        return MPlug();
    }
    return elementByLogicalIndex(indices[index], status);
}

// Counts existing elements without evaluating. The status marks a plug that is not an array, but
// the count is still returned.
unsigned int MPlug::numElements(MStatus* status) const {
    report(status, isArray() ? MStatus() : mayahost::statusWithText(MS::kFailure, "(kFailure): The plug is not an array"));
    return static_cast<unsigned>(existingIndices(node_, path_).size());
}

// Evaluates first so that elements added by a compute are counted; the status of the evaluation
// itself is dropped.
unsigned int MPlug::evaluateNumElements(MStatus* status) const {
    PlugRef plug;
    if (resolve(node_, path_, plug)) Scene::current().evaluate(*plug.node, path_);
    return numElements(status);
}

int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status) const {
    indices.clear();
    // The indices are filled before the array check, so the count returned does not depend on the
    // status.
    for (unsigned i : existingIndices(node_, path_)) indices.append(int(i));
    report(status, isArray() ? MStatus() : mayahost::statusWithText(MS::kFailure, "(kFailure): The plug is not an array"));
    return int(indices.length());
}

MPlug MPlug::array(MStatus* status) const {
    if (!isElement()) {
        report(status, mayahost::statusWithText(MS::kFailure, "(kFailure): The plug is not an array element"));
        return MPlug();
    }
    MPlug whole = *this;
    // Clears the index of the last step. The result is the array plug, with any indices of steps
    // above it kept.
    whole.path_.back().index = -1;
    report(status, MS::kSuccess);
    return whole;
}

MPlug MPlug::parent(MStatus* status) const {
    if (!isChild()) {
        report(status, mayahost::statusWithText(MS::kFailure, "(kFailure): The plug is not a child"));
        return MPlug();
    }
    MPlug up = *this;
    // Drops the last step only, so an index already chosen on the parent step stays. From a[3].b
    // this gives a[3].
    up.path_.pop_back();
    report(status, MS::kSuccess);
    return up;
}

unsigned int MPlug::numChildren(MStatus* status) const {
    report(status, MS::kSuccess);
    return path_.empty() ? 0 : unsigned(path_.back().attribute->children.size());
}

MPlug MPlug::child(unsigned int index, MStatus* status) const {
    if (path_.empty() || index >= path_.back().attribute->children.size()) {
        report(status, mayahost::statusWithText(MS::kFailure, "(kFailure): No child of that index"));
        return MPlug();
    }
    MPlug down = *this;
    // The child starts with no index, while indices on the steps above are kept: child 0 of a[3]
    // gives a[3].b.
    down.path_.push_back(Step{path_.back().attribute->children[index].get(), -1});
    report(status, MS::kSuccess);
    return down;
}

MPlug MPlug::child(const MObject& attribute, MStatus* status) const {
    const Attribute* a = mayahost::attributeOf(attribute);
    // Matches by attribute identity among the last step's children, then uses the positional
    // overload.
    if (!path_.empty() && a)
        for (unsigned i = 0; i < path_.back().attribute->children.size(); ++i)
            if (path_.back().attribute->children[i].get() == a) return child(i, status);
    report(status, mayahost::statusWithText(MS::kFailure, "(kFailure): Not a child of this plug"));
    return MPlug();
}

MStatus MPlug::selectAncestorLogicalIndex(unsigned int index, const MObject& attribute) {
    const Attribute* a = mayahost::attributeOf(attribute);
    // Walks from the leaf upward and sets the index on the nearest array step. With a given
    // attribute, that step must also be that attribute. kFailure comes without text when no step
    // qualifies.
    for (auto it = path_.rbegin(); it != path_.rend(); ++it)
        if (it->attribute->array && (!a || it->attribute == a)) {
            it->index = int(index);
            return MS::kSuccess;
        }
    return MS::kFailure;
}

// ---- connections

bool MPlug::isSource(MStatus* status) const {
    // A plug is a source when the scene lists any outgoing connection from it. Both this and
    // isDestination report success even for a plug that does not resolve.
    PlugRef plug;
    report(status, MS::kSuccess);
    return resolve(node_, path_, plug) && !Scene::current().outgoing(plug).empty();
}

bool MPlug::isDestination(MStatus* status) const {
    PlugRef plug;
    report(status, MS::kSuccess);
    return resolve(node_, path_, plug) && Scene::current().incoming(plug) != nullptr;
}

bool MPlug::isConnected(MStatus* status) const { return isSource(status) || isDestination(status); }

// Fills the list with the incoming source first, when asDst is set, then every outgoing
// destination, when asSrc is set. The list is cleared first, and the return value says whether any
// plug was found.
bool MPlug::connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status) const {
    plugs.clear();
    PlugRef plug;
    if (!resolve(node_, path_, plug)) {
        report(status, invalidPlug());
        return false;
    }
    report(status, MS::kSuccess);
    if (asDst)
        if (const mayahost::Connection* c = Scene::current().incoming(plug))
            plugs.append(MPlug(c->source.node->object(), c->source.path));
    if (asSrc)
        for (auto& c : Scene::current().outgoing(plug)) plugs.append(MPlug(c.destination.node->object(), c.destination.path));
    return plugs.length() > 0;
}

// ---- values

MStatus MPlug::readNumber(int, double& value) const {
    // Evaluates the plug first, so a computed value is current, and then reads the component
    // slotFor points at. A component of -1 marks a plug without components and reads number[0].
    // The stored number passes through the attribute's heldValue. A failed evaluation does not
    // stop the read: the stored value comes back with the failing status.
    PlugRef plug;
    if (!resolve(node_, path_, plug)) return invalidPlug();
    // componentCount must be 1, so compound numerics such as a three-component value are refused
    // as a whole.
    if (!isNumericKind(plug.attribute()) || plug.attribute()->componentCount() != 1) return wrongType(plug, "a number");
    MStatus status = Scene::current().evaluate(*plug.node, path_);
    int component = -1;
    Slot* slot = Scene::current().slotFor(*plug.node, path_, &component);
    if (!slot) return invalidPlug();
    value = plug.attribute()->heldValue(slot->number[std::max(component, 0)]);
    return status;
}

MStatus MPlug::writeNumber(double value) {
    PlugRef plug;
    if (!resolve(node_, path_, plug)) return invalidPlug();
    const Attribute* a = plug.attribute();
    if (!isNumericKind(a) || a->componentCount() != 1) return wrongType(plug, "a number");
    // NaN and infinities are refused before anything is stored.
    if (!std::isfinite(value)) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The value is not a finite number");
    // Passed through the attribute's clamp for component 0 before it is stored.
    value = a->clamp(0, value);
    // The callback writes the component the scene picks, or number[0] when there is none,
    // mirroring readNumber.
    return Scene::current().setValue(*plug.node, path_, [value](Slot& slot, int component) {
        slot.number[std::max(component, 0)] = value;
    });
}

MStatus MPlug::getValue(bool& value, MDGContext&) const { return readWhole(*this, value); }
MStatus MPlug::getValue(char& value, MDGContext&) const {
    // A byte plug holds 0 to 255, read as the char of the same bits, as its data handle reads it.
    const Attribute* a = path_.empty() ? nullptr : path_.back().attribute;
    // Char plugs that are not bytes are read as a plain integer number.
    if (!a || a->numericType != MFnNumericData::kByte) return readWhole(*this, value);
    unsigned char byte = 0;
    // Reads 0 to 255 and keeps the bits. For example, 200 becomes the char with bits 0xC8, which
    // is -56 where char is signed.
    MStatus status = readWhole(*this, byte);
    value = static_cast<char>(byte);
    return status;
}
MStatus MPlug::getValue(short& value, MDGContext&) const { return readWhole(*this, value); }
MStatus MPlug::getValue(int& value, MDGContext&) const { return readWhole(*this, value); }
// Read as a double and narrowed to float.
MStatus MPlug::getValue(float& value, MDGContext&) const { double d = 0; MStatus s = readNumber(0, d); value = float(d); return s; }
MStatus MPlug::getValue(double& value, MDGContext&) const { return readNumber(0, value); }

MStatus MPlug::getValue(MTime& value, MDGContext&) const {
    // The slot holds seconds, the unit setValue(MTime) writes. The result is then given the UI
    // unit.
    double seconds = 0;
    MStatus s = readNumber(0, seconds);
    value = MTime(seconds, MTime::kSeconds);
    value.setUnit(MTime::uiUnit());
    return s;
}

MStatus MPlug::getValue(MString& value, MDGContext&) const {
    MObject data;
    // Strings are data objects, so this reads through the MObject overload and casts the result.
    MStatus s = getValue(data);
    auto text = std::dynamic_pointer_cast<mayahost::StringData>(mayahost::hostObject(data));
    if (!text) {
        PlugRef plug;
        resolve(node_, path_, plug);
        // A failed read keeps its own status; only a successful read of something that is not a
        // string reports the wrong type.
        return s ? wrongType(plug, "a string") : s;
    }
    value = mayahost::mString(text->value);
    return s;
}

MStatus MPlug::getValue(MObject& value, MDGContext&) const {
    PlugRef plug;
    if (!resolve(node_, path_, plug)) return invalidPlug();
    // Evaluates first. A missing slot gives the null handle, and the evaluation status is returned
    // either way.
    MStatus status = Scene::current().evaluate(*plug.node, path_);
    Slot* slot = Scene::current().slotFor(*plug.node, path_, nullptr);
    value = slot ? mayahost::objectFor(slot->data) : MObject();
    return status;
}

// Every numeric setter goes through writeNumber, so kind checks, finiteness and clamping apply
// alike. A bool is stored as 1 or 0.
MStatus MPlug::setValue(bool value) { return writeNumber(value ? 1.0 : 0.0); }
MStatus MPlug::setValue(char value) { return writeNumber(value); }
MStatus MPlug::setValue(short value) { return writeNumber(value); }
MStatus MPlug::setValue(int value) { return writeNumber(value); }
MStatus MPlug::setValue(float value) { return writeNumber(value); }
MStatus MPlug::setValue(double value) { return writeNumber(value); }
// Stored as seconds, matching what getValue(MTime&) reads back.
MStatus MPlug::setValue(const MTime& value) { return writeNumber(value.as(MTime::kSeconds)); }

MStatus MPlug::setValue(const MString& value) {
    PlugRef plug;
    if (!resolve(node_, path_, plug)) return invalidPlug();
    const Attribute* a = plug.attribute();
    // Only typed attributes of string data take strings; each write stores a new StringData.
    if (a->kind != Attribute::Kind::Typed || a->dataType != MFnData::kString) return wrongType(plug, "a string");
    auto data = std::make_shared<mayahost::StringData>();
    data->value = value.asChar();
    return Scene::current().setValue(*plug.node, path_, [&](Slot& slot, int) { slot.data = data; });
}

MStatus MPlug::setValue(MObject& value) {
    PlugRef plug;
    if (!resolve(node_, path_, plug)) return invalidPlug();
    const Attribute* a = plug.attribute();
    auto data = std::dynamic_pointer_cast<mayahost::Data>(mayahost::hostObject(value));
    // Only typed and matrix attributes take data. Any Data object is accepted for a typed
    // attribute.
    if (a->kind != Attribute::Kind::Typed && a->kind != Attribute::Kind::Matrix) return wrongType(plug, "data");
    // A null handle passes and stores null data; a non-null handle must refer to a Data object.
    if (!value.isNull() && !data) return wrongType(plug, "that kind of object");
    // A matrix attribute accepts only matrix data, or null.
    if (a->kind == Attribute::Kind::Matrix && data && data->apiType() != MFn::kMatrixData) return wrongType(plug, "that kind of data");
    return Scene::current().setValue(*plug.node, path_, [&](Slot& slot, int) { slot.data = data; });
}

// Each as* wrapper returns its zero start value when the read fails before setting it.
bool MPlug::asBool(MDGContext&, MStatus* ReturnStatus) const { bool v = false; report(ReturnStatus, getValue(v)); return v; }
short MPlug::asShort(MDGContext&, MStatus* ReturnStatus) const { short v = 0; report(ReturnStatus, getValue(v)); return v; }
int MPlug::asInt(MDGContext&, MStatus* ReturnStatus) const { int v = 0; report(ReturnStatus, getValue(v)); return v; }
float MPlug::asFloat(MDGContext&, MStatus* ReturnStatus) const { float v = 0; report(ReturnStatus, getValue(v)); return v; }
double MPlug::asDouble(MDGContext&, MStatus* ReturnStatus) const { double v = 0; report(ReturnStatus, getValue(v)); return v; }
MString MPlug::asString(MDGContext&, MStatus* ReturnStatus) const { MString v; report(ReturnStatus, getValue(v)); return v; }
MTime MPlug::asMTime(MDGContext&, MStatus* ReturnStatus) const { MTime v; report(ReturnStatus, getValue(v)); return v; }
MObject MPlug::asMObject(MDGContext&, MStatus* ReturnStatus) const { MObject v; report(ReturnStatus, getValue(v)); return v; }

bool MPlug::operator==(const MObject& attribute) const {
    // Compares only the last step's attribute: the node and the indices are not checked.
    return !path_.empty() && path_.back().attribute == mayahost::attributeOf(attribute);
}

bool MPlug::operator==(const MPlug& other) const {
    // Equal plugs share the node handle and every step, attribute and index alike.
    if (node_ != other.node_ || path_.size() != other.path_.size()) return false;
    for (size_t i = 0; i < path_.size(); ++i)
        if (path_[i].attribute != other.path_[i].attribute || path_[i].index != other.path_[i].index) return false;
    return true;
}

// How many times compute has run for this plug's attribute on its node; 0 when the plug does not
// resolve or the attribute was never computed.
unsigned mayahost::computeCount(const MPlug& plug) {
    PlugRef ref;
    if (!resolve(plug.node(), mayahost::plugPath(plug), ref)) return 0;
    auto found = ref.node->computeCalls.find(ref.attribute());
    return found == ref.node->computeCalls.end() ? 0 : found->second;
}
