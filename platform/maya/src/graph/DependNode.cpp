// Function sets over nodes: dependency nodes, DAG nodes and paths, and selection lists.
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPxNode.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include "data/HostText.h"
#include "graph/Dag.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

using mayahost::Node;
using mayahost::Scene;

namespace {

// Implements the dependency node, DAG node, DAG path and selection list function sets over the
// host's Node objects in Scene::current(). Each class holds only MObjects and resolves them to a
// Node with nodeOf on every call, so a node that no longer exists shows up as a failed status and
// an empty or zero result rather than as a held pointer. Optional MStatus pointers are filled
// through report, which ignores null. A DAG path stores only its last node, and names, lengths and
// matrices come from walking the single parent pointer of each node. Selection list items pair a
// node with a plug, and the plug is null for whole-node items.
MStatus noNode() { return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The object is not a node that exists"); }

// Callers may pass no status pointer, in which case the value is dropped.
void report(MStatus* status, const MStatus& value) {
    if (status) *status = value;
}

// The aliasing constructor with an empty owner gives a shared_ptr that points at the attribute
// without owning it, so the MObject never frees an attribute of a node type.
MObject attributeObject(const mayahost::Attribute* a) {
    return mayahost::objectFor(std::shared_ptr<mayahost::HostObject>(std::shared_ptr<void>(), const_cast<mayahost::Attribute*>(a)));
}

// Creation is left to Scene::current(), whose status is passed on. A null MObject comes back when
// no node is made.
MObject createNode(const std::string& type, const std::string& name, Node* parent, MStatus* status) {
    MStatus s;
    mayahost::NodePtr node = Scene::current().createNode(type, name, parent, s);
    report(status, s);
    return node ? node->object() : MObject();
}

}  // namespace

// ---- MFnDependencyNode

MFnDependencyNode::MFnDependencyNode(const MObject& object, MStatus* status) { report(status, setObject(object)); }

// The object is stored even when it is not a node, so later calls on this function set report
// noNode.
MStatus MFnDependencyNode::setObject(const MObject& object) {
    object_ = object;
    return mayahost::nodeOf(object) ? MStatus() : noNode();
}

// Passes an empty name through to Scene::createNode.
MObject MFnDependencyNode::create(const MString& typeName, MStatus* status) { return create(typeName, "", status); }

MObject MFnDependencyNode::create(const MString& typeName, const MString& name, MStatus* status) {
    object_ = createNode(typeName.asChar(), name.asChar(), nullptr, status);
    return object_;
}

MObject MFnDependencyNode::create(const MTypeId& typeId, MStatus* status) { return create(typeId, "", status); }

// Maps the id to a registered type and creates by that type's name, failing early for an unknown
// id.
MObject MFnDependencyNode::create(const MTypeId& typeId, const MString& name, MStatus* status) {
    mayahost::NodeType* type = mayahost::Registry::instance().findType(typeId.id());
    if (!type) {
        report(status, mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): Unknown type id"));
        return MObject();
    }
    return create(mayahost::mString(type->name), name, status);
}

MString MFnDependencyNode::name(MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    report(status, node ? MStatus() : noNode());
    return node ? mayahost::mString(node->name) : MString();
}

// The bool is ignored. The result is the name the node holds after renameNode, not necessarily the
// one requested.
MString MFnDependencyNode::setName(const MString& name, bool, MStatus* status) {
    Node* node = mayahost::nodeOf(object_);
    if (!node) {
        report(status, noNode());
        return MString();
    }
    report(status, Scene::current().renameNode(*node, name.asChar()));
    return mayahost::mString(node->name);
}

MString MFnDependencyNode::typeName(MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    report(status, node ? MStatus() : noNode());
    return node ? mayahost::mString(node->type->name) : MString();
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    report(status, node ? MStatus() : noNode());
    return node ? node->type->id : MTypeId();
}

MPxNode* MFnDependencyNode::userNode(MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    report(status, node ? MStatus() : noNode());
    return node ? node->user : nullptr;
}

MPlug MFnDependencyNode::findPlug(const MString& attributeName, bool, MStatus* status) const {
    return findPlug(attributeName, status);
}

// The status tells a missing node apart from a missing attribute.
MPlug MFnDependencyNode::findPlug(const MString& attributeName, MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    const mayahost::Attribute* a = node ? node->type->findAttribute(attributeName.asChar()) : nullptr;
    if (!a) {
        report(status, node ? mayahost::statusWithText(MS::kInvalidParameter, MString("(kInvalidParameter): No attribute named ") + attributeName)
                            : noNode());
        return MPlug();
    }
    report(status, MS::kSuccess);
    return mayahost::plugFor(object_, mayahost::pathOf(a));
}

MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const {
    return findPlug(attribute, status);
}

// Validity is left to the MPlug constructor, and a null plug means the node has no such attribute.
MPlug MFnDependencyNode::findPlug(const MObject& attribute, MStatus* status) const {
    MPlug plug(object_, attribute);
    report(status, plug.isNull() ? mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The node has no such attribute")
                                 : MStatus());
    return plug;
}

// A missing node and a missing attribute give the same message here.
MObject MFnDependencyNode::attribute(const MString& attributeName, MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    const mayahost::Attribute* a = node ? node->type->findAttribute(attributeName.asChar()) : nullptr;
    report(status, a ? MStatus() : mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): No such attribute"));
    return a ? attributeObject(a) : MObject();
}

// The index is checked against allAttributes, the same list that attributeCount reports.
MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    bool ok = node && index < node->type->allAttributes.size();
    report(status, ok ? MStatus() : mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): No attribute of that index"));
    return ok ? attributeObject(node->type->allAttributes[index]) : MObject();
}

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    report(status, node ? MStatus() : noNode());
    return node ? unsigned(node->type->allAttributes.size()) : 0;
}

bool MFnDependencyNode::hasAttribute(const MString& attributeName, MStatus* status) const {
    Node* node = mayahost::nodeOf(object_);
    report(status, node ? MStatus() : noNode());
    return node && node->type->findAttribute(attributeName.asChar());
}

// ---- MDagPath

static Node* dagNode(const MObject& object) {
    // Non-DAG nodes also come back null, so the DAG methods treat a dependency node the same as a
    // missing one.
    Node* node = mayahost::nodeOf(object);
    return node && node->type->isDag() ? node : nullptr;
}

// The path keeps only the node; its ancestors are found on demand by following parent pointers.
MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path) {
    if (!dagNode(node)) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): Not a DAG node");
    path.node_ = node;
    return MS::kSuccess;
}

// The status is always success, and validity is carried by the return value alone.
bool MDagPath::isValid(MStatus* status) const {
    report(status, MS::kSuccess);
    return dagNode(node_) != nullptr;
}

MObject MDagPath::node(MStatus* status) const {
    report(status, isValid() ? MStatus() : noNode());
    return node_;
}

// Returns the node itself when it is a transform or has no parent, and otherwise its parent. For
// example, a shape under a transform yields that transform.
MObject MDagPath::transform(MStatus* status) const {
    Node* node = dagNode(node_);
    report(status, node ? MStatus() : noNode());
    if (!node) return MObject();
    if (node->type->kind == mayahost::NodeKind::Transform || !node->parent) return node_;
    return node->parent->object();
}

// Counts the node and each of its ancestors. For example, |group1|pCube1|pCubeShape1 gives 3, and
// 0 means the path is not valid.
unsigned int MDagPath::length(MStatus* status) const {
    unsigned n = 0;
    for (Node* node = dagNode(node_); node; node = node->parent) ++n;
    report(status, n ? MStatus() : noNode());
    return n;
}

unsigned int MDagPath::childCount(MStatus* status) const {
    Node* node = dagNode(node_);
    report(status, node ? MStatus() : noNode());
    return node ? unsigned(node->children.size()) : 0;
}

MObject MDagPath::child(unsigned int index, MStatus* status) const {
    Node* node = dagNode(node_);
    bool ok = node && index < node->children.size();
    report(status, ok ? MStatus() : noNode());
    return ok ? node->children[index]->object() : MObject();
}

// Only a direct child of the current node is accepted, and it replaces the node the path refers
// to.
MStatus MDagPath::push(const MObject& child) {
    Node* node = dagNode(node_);
    Node* below = dagNode(child);
    if (!node || !below || below->parent != node) return MS::kInvalidParameter;
    node_ = child;
    return MS::kSuccess;
}

// node_ changes only after all count steps succeed, so a failed pop leaves the path as it was.
MStatus MDagPath::pop(unsigned int count) {
    Node* node = dagNode(node_);
    for (unsigned i = 0; i < count; ++i) {
        if (!node || !node->parent) return MS::kInvalidParameter;
        node = node->parent;
    }
    if (node) node_ = node->object();
    return MS::kSuccess;
}

// A shape stays as it is. Otherwise the path moves to the first child that is a shape, and it
// fails when there is none.
MStatus MDagPath::extendToShape() {
    Node* node = dagNode(node_);
    if (!node) return noNode();
    if (node->type->isShape()) return MS::kSuccess;
    for (Node* child : node->children)
        if (child->type->isShape()) {
            node_ = child->object();
            return MS::kSuccess;
        }
    return MS::kFailure;
}

// The status reflects validity, but the type is still read from the stored object.
MFn::Type MDagPath::apiType(MStatus* status) const {
    report(status, isValid() ? MStatus() : noNode());
    return node_.apiType();
}

bool MDagPath::hasFn(MFn::Type type, MStatus* status) const {
    report(status, isValid() ? MStatus() : noNode());
    return node_.hasFn(type);
}

// Builds the path by prepending "|name" while climbing to the root. For example, pCube1 under
// group1 gives "|group1|pCube1"; an empty result means no DAG node.
MString MDagPath::fullPathName(MStatus* status) const {
    std::string path;
    for (Node* node = dagNode(node_); node; node = node->parent) path = "|" + node->name + path;
    report(status, path.empty() ? noNode() : MStatus());
    return mayahost::mString(path);
}

MString MDagPath::partialPathName(MStatus* status) const {
    Node* node = dagNode(node_);
    report(status, node ? MStatus() : noNode());
    return node ? mayahost::mString(node->name) : MString();
}

// The inclusive matrix is the node's own world matrix, and the exclusive one is its parent's, or
// the identity for a root. The inverse forms below invert these same results.
MMatrix MDagPath::inclusiveMatrix(MStatus* status) const {
    Node* node = dagNode(node_);
    report(status, node ? MStatus() : noNode());
    return node ? mayahost::worldMatrix(*node) : MMatrix();
}

MMatrix MDagPath::exclusiveMatrix(MStatus* status) const {
    Node* node = dagNode(node_);
    report(status, node ? MStatus() : noNode());
    return node && node->parent ? mayahost::worldMatrix(*node->parent) : MMatrix();
}

MMatrix MDagPath::inclusiveMatrixInverse(MStatus* status) const { return inclusiveMatrix(status).inverse(); }
MMatrix MDagPath::exclusiveMatrixInverse(MStatus* status) const { return exclusiveMatrix(status).inverse(); }

// ---- MFnDagNode

MFnDagNode::MFnDagNode(const MObject& object, MStatus* status) { report(status, setObject(object)); }
// The status from path.node() is not checked; setObject decides validity.
MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status) { report(status, setObject(path.node())); }

MStatus MFnDagNode::setObject(const MObject& object) {
    object_ = object;
    return dagNode(object) ? MStatus() : mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): Not a DAG node");
}

MObject MFnDagNode::create(const MString& typeName, const MObject& parent, MStatus* status) {
    return create(typeName, "", parent, status);
}

// A null parent makes a top-level node. A parent that is given but is not a DAG node is rejected
// before the scene is asked.
MObject MFnDagNode::create(const MString& typeName, const MString& name, const MObject& parent, MStatus* status) {
    Node* up = parent.isNull() ? nullptr : dagNode(parent);
    if (!parent.isNull() && !up) {
        report(status, mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The parent is not a DAG node"));
        return MObject();
    }
    object_ = createNode(typeName.asChar(), name.asChar(), up, status);
    return object_;
}

// Each node has at most one parent, so the count is 0 or 1 and only index 0 is valid.
unsigned int MFnDagNode::parentCount(MStatus* status) const {
    Node* node = dagNode(object_);
    report(status, node ? MStatus() : noNode());
    return node && node->parent ? 1 : 0;
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const {
    Node* node = dagNode(object_);
    bool ok = node && node->parent && index == 0;
    report(status, ok ? MStatus() : mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): No parent of that index"));
    return ok ? node->parent->object() : MObject();
}

unsigned int MFnDagNode::childCount(MStatus* status) const {
    Node* node = dagNode(object_);
    report(status, node ? MStatus() : noNode());
    return node ? unsigned(node->children.size()) : 0;
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const {
    Node* node = dagNode(object_);
    bool ok = node && index < node->children.size();
    report(status, ok ? MStatus() : mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): No child of that index"));
    return ok ? node->children[index]->object() : MObject();
}

MStatus MFnDagNode::getPath(MDagPath& path) const { return MDagPath::getAPathTo(object_, path); }

// The status of getPath is forwarded, and the returned path is empty when the object is not a DAG
// node.
MDagPath MFnDagNode::dagPath(MStatus* status) const {
    MDagPath path;
    report(status, getPath(path));
    return path;
}

// The status from dagPath is discarded. An invalid node is reported instead by fullPathName or
// partialPathName.
MString MFnDagNode::fullPathName(MStatus* status) const { return dagPath().fullPathName(status); }
MString MFnDagNode::partialPathName(MStatus* status) const { return dagPath().partialPathName(status); }

// ---- MSelectionList

MStatus MSelectionList::add(const MString& name, bool) {
    // A name without a dot is looked up as a node. A name with a dot, such as "pCube1.translateX",
    // is parsed as a plug. The bool is ignored.
    const std::string text = name.asChar();
    if (text.find('.') == std::string::npos) {
        Node* node = Scene::current().findNode(text);
        if (!node) return mayahost::statusWithText(MS::kInvalidParameter, MString("(kInvalidParameter): No object matches name: ") + name);
        items_.push_back(Item{node->object(), MPlug()});
        return MS::kSuccess;
    }
    mayahost::PlugRef plug;
    std::string error;
    if (!Scene::current().parsePlug(text, plug, error)) return mayahost::statusWithText(MS::kInvalidParameter, error.c_str());
    // Plug items also record their node, so getDependNode and getDagPath work for them.
    items_.push_back(Item{plug.node->object(), mayahost::plugFor(plug.node->object(), plug.path)});
    return MS::kSuccess;
}

// There is no duplicate check, so adding the same node twice gives two items.
MStatus MSelectionList::add(const MObject& node, bool) {
    if (!mayahost::nodeOf(node)) return noNode();
    items_.push_back(Item{node, MPlug()});
    return MS::kSuccess;
}

// The component is ignored, and only the path's node is stored.
MStatus MSelectionList::add(const MDagPath& path, const MObject&, bool) { return add(path.node()); }

MStatus MSelectionList::add(const MPlug& plug, bool) {
    if (plug.isNull()) return MS::kInvalidParameter;
    items_.push_back(Item{plug.node(), plug});
    return MS::kSuccess;
}

// Later items shift down by one, so indices after index change.
MStatus MSelectionList::remove(unsigned int index) {
    if (index >= items_.size()) return MS::kInvalidParameter;
    items_.erase(items_.begin() + index);
    return MS::kSuccess;
}

MStatus MSelectionList::clear() {
    items_.clear();
    return MS::kSuccess;
}

unsigned int MSelectionList::length(MStatus* status) const {
    report(status, MS::kSuccess);
    return unsigned(items_.size());
}

// The stored node is checked again, because it may have been deleted after it was added.
MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const {
    if (index >= items_.size() || !mayahost::nodeOf(items_[index].node)) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): No item of that index");
    node = items_[index].node;
    return MS::kSuccess;
}

// Components are never stored, so component always comes back null.
MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path, MObject& component) const {
    component = MObject();
    return getDagPath(index, path);
}

MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path) const {
    if (index >= items_.size()) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): No item of that index");
    return MDagPath::getAPathTo(items_[index].node, path);
}

// Succeeds only for items added as plugs or as dotted names.
MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const {
    if (index >= items_.size() || items_[index].plug.isNull()) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The item is not a plug");
    plug = items_[index].plug;
    return MS::kSuccess;
}

// Plug items contribute the plug's name and node items the node's name. Items whose node no longer
// exists are skipped, so names can be shorter than length().
MStatus MSelectionList::getSelectionStrings(MStringArray& names) const {
    names.clear();
    for (auto& item : items_) {
        if (!item.plug.isNull()) names.append(item.plug.name());
        else if (Node* node = mayahost::nodeOf(item.node)) names.append(mayahost::mString(node->name));
    }
    return MS::kSuccess;
}
