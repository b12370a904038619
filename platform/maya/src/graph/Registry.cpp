/*
 * Keeps one process-wide list of registered node types and implements the MPxNode calls a plug-in
 * makes while it describes a type. registerType gives a new type the attributes its kind inherits
 * and the edges between them. It then runs the type's initializer with initializing_ pointing at
 * that type, so the MPxNode::addAttribute and attributeAffects calls made inside it land on that
 * type. Afterwards it inverts the affects map into affected and affectedBy, which the scene uses
 * to decide what to compute and what lies upstream. Lookups by name, id, pointer or plugin are
 * linear scans over the types in registration order.
 */
#include "data/HostText.h"
#include "graph/Registry.h"

#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MPxNode.h>

#include <algorithm>

#include "dynamics/Dynamics.h"
#include "mesh/Deformer.h"

namespace mayahost {

namespace {

MStatus failure(const std::string& text) { return mayahost::statusWithText(MS::kFailure, text.c_str()); }

// Flattens an attribute tree depth-first, each parent before its children, into allAttributes, the
// list that name checks and attributeAffects search.
void addWithChildren(NodeType& type, Attribute* attribute) {
    type.allAttributes.push_back(attribute);
    for (auto& child : attribute->children) addWithChildren(type, child.get());
}

// Gathers the attribute and all its descendants breadth-first, growing candidates while walking it
// by index, since push_back may reallocate. Each candidate is checked against every attribute
// already on the type, comparing long and short names crosswise, so a new short name equal to an
// existing long name also counts as taken.
bool nameTaken(const NodeType& type, const Attribute& attribute) {
    std::vector<const Attribute*> candidates{&attribute};
    for (size_t i = 0; i < candidates.size(); ++i)
        for (auto& c : candidates[i]->children) candidates.push_back(c.get());
    for (const Attribute* a : type.allAttributes)
        for (const Attribute* b : candidates)
            if (a->longName == b->longName || a->shortName == b->shortName || a->longName == b->shortName ||
                a->shortName == b->longName)
                return true;
    return false;
}

// Builds what every DAG kind inherits: a boolean visibility defaulting to 1, and a worldMatrix
// array that is neither writable nor storable, so it can only be an output. The setters act on the
// matrix attribute created just before them.
std::vector<AttributePtr> makeDagAttributes() {
    MFnNumericAttribute numeric;
    MObject visibility = numeric.create("visibility", "v", MFnNumericData::kBoolean, 1);
    MFnMatrixAttribute matrix;
    MObject world = matrix.create("worldMatrix", "wm");
    matrix.setArray(true);
    matrix.setWritable(false);
    matrix.setStorable(false);
    return {std::dynamic_pointer_cast<Attribute>(mayahost::hostObject(visibility)), std::dynamic_pointer_cast<Attribute>(mayahost::hostObject(world))};
}

}  // namespace

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

// Each list is built once, on the first call, and returned by reference. The emitter list is the
// DAG list followed by the emitter attributes. Kinds not named here inherit nothing and get the
// shared empty list.
const std::vector<AttributePtr>& inheritedAttributes(NodeKind kind) {
    static const std::vector<AttributePtr> none;
    static const std::vector<AttributePtr> dag = makeDagAttributes();
    static const std::vector<AttributePtr> emitter = [] {
        std::vector<AttributePtr> list = dag;
        for (auto& a : emitterAttributes()) list.push_back(a);
        return list;
    }();
    switch (kind) {
        case NodeKind::Transform:
        case NodeKind::Shape:
        case NodeKind::Locator: return dag;
        case NodeKind::Emitter: return emitter;
        case NodeKind::Deformer: return deformerAttributes();
        default: return none;
    }
}

namespace {

// What the inherited attributes of a kind affect: an emitter's inputs its output, a
// deformer's inputs and envelope its output geometry.
void addInheritedAffects(NodeType& type) {
    // Adds one edge from an attribute to what it affects, skipping an edge that is already there.
    auto affects = [&](const MObject& from, const MObject& to) {
        auto& list = type.affects[attributeOf(from)];
        if (std::find(list.begin(), list.end(), attributeOf(to)) == list.end()) list.push_back(attributeOf(to));
    };
    if (type.kind == NodeKind::Emitter)
        for (const MObject* input : emitterInputs()) affects(*input, MPxEmitterNode::mOutput);
    if (type.kind == NodeKind::Deformer) {
        affects(MPxDeformerNode::input, MPxDeformerNode::outputGeom);
        affects(MPxDeformerNode::inputGeom, MPxDeformerNode::outputGeom);
        affects(MPxDeformerNode::envelope, MPxDeformerNode::outputGeom);
    }
}

}  // namespace

// The name and id must be unused; the third check reports which type already holds the id. The
// attribute lists are cleared and refilled with the inherited attributes first. Name checks in the
// initializer then see those attributes, and attributeAffects can use them.
MStatus Registry::registerType(const std::shared_ptr<NodeType>& type, const std::function<MStatus()>& initialize) {
    if (type->name.empty()) return failure("A node type needs a name");
    if (findType(type->name)) return failure("The node type name \"" + type->name + "\" is already registered");
    if (findType(type->id.id()))
        return failure("The node type id " + std::to_string(type->id.id()) + " of \"" + type->name +
                       "\" is already registered by \"" + findType(type->id.id())->name + "\"");
    type->attributes.clear();
    type->allAttributes.clear();
    for (auto& a : inheritedAttributes(type->kind)) {
        type->attributes.push_back(a);
        addWithChildren(*type, a.get());
    }
    addInheritedAffects(*type);
    // initializing_ is set only for the initializer call and reset before its status is checked,
    // so a failing initializer leaves no half-built type current. Such a type is also never added
    // to types_.
    initializing_ = type;
    MStatus status = initialize ? initialize() : MStatus();
    initializing_.reset();
    if (!status) return status;
    // Inverts each from→to edge. Every target goes into affected, which marks it as computed. The
    // source goes into affectedBy[target], which the scene walks upstream. For example, an
    // input→output edge gives affected {output} and affectedBy[output] = {input}.
    type->affectedBy.clear();
    for (auto& entry : type->affects)
        for (const Attribute* a : entry.second) {
            type->affected.insert(a);
            type->affectedBy[a].push_back(entry.first);
        }
    types_.push_back(type);
    return MS::kSuccess;
}

// Matches by object identity, not by name, so only the exact registered instance is removed.
MStatus Registry::deregisterType(const NodeType& type) {
    auto it = std::find_if(types_.begin(), types_.end(), [&](auto& t) { return t.get() == &type; });
    if (it == types_.end()) return failure("The node type \"" + type.name + "\" is not registered");
    types_.erase(it);
    return MS::kSuccess;
}

NodeType* Registry::findType(const std::string& name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

NodeType* Registry::findType(unsigned id) const {
    for (auto& t : types_)
        if (t->id.id() == id) return t.get();
    return nullptr;
}

// Recovers the owning shared pointer from a raw one so a node can share ownership of its type;
// null when the type is not registered.
std::shared_ptr<NodeType> Registry::sharedType(const NodeType* type) const {
    for (auto& t : types_)
        if (t.get() == type) return t;
    return nullptr;
}

std::vector<NodeType*> Registry::typesOf(const PluginRecord* plugin) const {
    std::vector<NodeType*> found;
    for (auto& t : types_)
        if (t->plugin == plugin) found.push_back(t.get());
    return found;
}

// A child attribute is accepted without doing anything, because addWithChildren already brings
// children in with their parent; an initializer may add both. Adding the same object twice, or any
// name clash anywhere in the new subtree, fails.
MStatus Registry::addAttribute(NodeType& type, const AttributePtr& attribute) {
    if (attribute->parent) return MS::kSuccess;  // children come with their parent
    if (type.hasAttribute(attribute.get()))
        return failure("The attribute \"" + attribute->longName + "\" was already added to " + type.name);
    if (nameTaken(type, *attribute))
        return failure("The attribute name \"" + attribute->longName + "\" is already used on " + type.name);
    type.attributes.push_back(attribute);
    addWithChildren(type, attribute.get());
    return MS::kSuccess;
}

}  // namespace mayahost

// ---- MPxNode

using mayahost::Registry;

MObject MPxNode::message;
MObject MPxNode::isHistoricallyInteresting;
MObject MPxNode::caching;
MObject MPxNode::state;

MPxNode::MPxNode() = default;
MPxNode::~MPxNode() = default;

// The base compute reports kUnknownParameter, which Scene::compute takes to mean the plug is not
// computed by the node, and it then marks the plug clean.
MStatus MPxNode::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }
void MPxNode::postConstructor() {}

// Until a scene node is attached to this object, these return empty values; in createNode that
// happens right after the creator returns, so a constructor still sees empty values.
MObject MPxNode::thisMObject() const { return node_ ? node_->object() : MObject(); }
MTypeId MPxNode::typeId() const { return node_ ? node_->type->id : MTypeId(); }
MString MPxNode::typeName() const { return node_ ? mayahost::mString(node_->type->name) : MString(); }
MString MPxNode::name() const { return node_ ? mayahost::mString(node_->name) : MString(); }

// Works only from inside registerType's initializer, where initializing() names the type being
// built; at any other time it fails with kFailure. A non-attribute object fails first.
MStatus MPxNode::addAttribute(const MObject& attribute) {
    auto a = std::dynamic_pointer_cast<mayahost::Attribute>(mayahost::hostObject(attribute));
    mayahost::NodeType* type = Registry::instance().initializing();
    if (!a) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): Not an attribute");
    if (!type) return mayahost::statusWithText(MS::kFailure, "(kFailure): Attributes are added while a node type is being registered");
    return Registry::instance().addAttribute(*type, a);
}

// Both attributes must already be in the type's allAttributes, which includes inherited attributes
// and children. So each addAttribute call must come before the attributeAffects calls that name
// it. A repeated edge is kept only once.
MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected) {
    mayahost::NodeType* type = Registry::instance().initializing();
    mayahost::Attribute* from = mayahost::attributeOf(whenChanges);
    mayahost::Attribute* to = mayahost::attributeOf(isAffected);
    if (!type) return mayahost::statusWithText(MS::kFailure, "(kFailure): attributeAffects is called while a node type is being registered");
    auto known = [&](const mayahost::Attribute* a) {
        return a && std::find(type->allAttributes.begin(), type->allAttributes.end(), a) != type->allAttributes.end();
    };
    if (!known(from) || !known(to))
        return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): attributeAffects needs attributes already added");
    auto& list = type->affects[from];
    if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
    return MS::kSuccess;
}

MStatus MPxNode::inheritAttributesFrom(const MString&) { return MS::kNotImplemented; }
