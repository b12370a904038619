/*
 * Implements node type queries, lazily created value slots and the lookup of live nodes from
 * handles. A node answers to the dependency-node type, and to the DAG, shape and locator types
 * according to its type's kind. Node::slot makes a top-level slot on first use and fills it
 * through initializeSlot, which copies the numeric defaults and gives each slot its own clone of
 * the default data. nodeOf hands out only nodes still marked alive.
 */
#include "graph/Node.h"

#include <maya/MPxNode.h>

#include "HostAccess.h"

namespace mayahost {

// The user node object is owned by the node and deleted with it.
Node::~Node() { delete user; }

bool Node::hasFn(MFn::Type fn) const {
    if (HostObject::hasFn(fn) || fn == MFn::kDependencyNode) return true;
    if (type->isDag() && fn == MFn::kDagNode) return true;
    if (type->isShape() && fn == MFn::kShape) return true;
    if (type->kind == NodeKind::Locator && fn == MFn::kLocator) return true;
    return false;
}

// Looked up before inserting, so the defaults are written only the first time and later writes are
// kept.
Slot& Node::slot(const Attribute* topLevel) {
    auto it = values.find(topLevel);
    if (it != values.end()) return it->second;
    Slot& slot = values[topLevel];
    initializeSlot(*topLevel, slot);
    return slot;
}

// An array slot starts without elements; each element starts at the defaults when added.
void initializeSlot(const Attribute& attribute, Slot& slot) {
    // All four components are copied, whatever the attribute's component count.
    for (int i = 0; i < 4; ++i) slot.number[i] = attribute.defaults[i];
    slot.data = attribute.defaultData ? attribute.defaultData->clone() : nullptr;
    if (attribute.kind == Attribute::Kind::Compound)
        for (auto& child : attribute.children)
            if (!child->array) initializeSlot(*child, slot.children[child.get()]);
}

Attribute* NodeType::findAttribute(const std::string& name) const {
    // Long names are searched first, so if one attribute's short name equals another's long name,
    // the long-name match wins.
    for (Attribute* a : allAttributes)
        if (a->longName == name) return a;
    for (Attribute* a : allAttributes)
        if (a->shortName == name) return a;
    return nullptr;
}

bool NodeType::hasAttribute(const Attribute* attribute) const {
    // Only top-level attributes count, so a compound's child is not found here.
    for (auto& a : attributes)
        if (a.get() == attribute) return true;
    return false;
}

Node* nodeOf(const MObject& object) {
    Node* node = dynamic_cast<Node*>(mayahost::hostObject(object).get());
    // A handle to a deleted node still holds it, but gives null here.
    return node && node->alive ? node : nullptr;
}

Node* nodeOf(const MPxNode& user) { return HostAccess::node(user); }

}  // namespace mayahost
