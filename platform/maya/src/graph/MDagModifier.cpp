// Graph edits collected by a modifier and made on doIt.
#include <maya/MDagModifier.h>
#include <maya/MPlug.h>

#include "data/HostText.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

using mayahost::Scene;

namespace {

// Turns an MPlug into the scene's plug reference; when the plug's node is gone or is not a node,
// the reference carries a null node, which is passed on as is.
mayahost::PlugRef refOf(const MPlug& plug) {
    mayahost::Node* node = mayahost::nodeOf(plug.node());
    return mayahost::PlugRef{node ? node->shared_from_this() : nullptr, mayahost::plugPath(plug)};
}

}  // namespace

MDagModifier::MDagModifier() = default;
MDagModifier::~MDagModifier() = default;

// Creates the node at once rather than on doIt and records it so that undoIt can delete it. A
// parent handle that is not null but is not a live node fails with kInvalidParameter before
// anything is created.
MObject MDagModifier::createNode(const MString& typeName, const MObject& parent, MStatus* status) {
    mayahost::Node* up = parent.isNull() ? nullptr : mayahost::nodeOf(parent);
    MStatus s;
    if (!parent.isNull() && !up) {
        s = mayahost::statusWithText(MS::kInvalidParameter,
                    "(kInvalidParameter): The parent is not a node that exists");
    } else if (auto node = Scene::current().createNode(typeName.asChar(), "", up, s)) {
        created_.push_back(node->object());
        // A shape made without a parent comes with a new transform: it is the modifier's too.
        if (!up && node->parent) created_.push_back(node->parent->object());
        if (status) *status = s;
        return node->object();
    }
    // Reached when the scene creates nothing: the caller gets the scene's status and the null
    // object.
    if (status) *status = s;
    return MObject();
}

// Looks the id up in the registry and forwards to the by-name overload, so nodes made either way
// are recorded for undo alike.
MObject MDagModifier::createNode(const MTypeId& typeId, const MObject& parent, MStatus* status) {
    mayahost::NodeType* type = mayahost::Registry::instance().findType(typeId.id());
    if (!type) {
        if (status)
            *status = mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): Unknown type id");
        return MObject();
    }
    return createNode(MString(type->name.c_str()), parent, status);
}

MStatus MDagModifier::connect(const MObject& sourceNode, const MObject& sourceAttribute,
                              const MObject& destinationNode, const MObject& destinationAttribute) {
    return connect(MPlug(sourceNode, sourceAttribute),
                   MPlug(destinationNode, destinationAttribute));
}

// Only checks that both plugs exist. Anything else is left to the scene's connect call, which runs
// in doIt.
MStatus MDagModifier::connect(const MPlug& source, const MPlug& destination) {
    if (source.isNull() || destination.isNull())
        return mayahost::statusWithText(MS::kInvalidParameter,
                       "(kInvalidParameter): A plug of the connection does not exist");
    pending_.emplace_back(source, destination);
    return MS::kSuccess;
}

// Makes the connections in the order given; the first that fails ends doIt with its status,
// the ones made before it stay.
MStatus MDagModifier::doIt() {
    while (!pending_.empty()) {
        // Copied rather than bound by reference, since the entry is erased from pending_ after
        // use.
        auto [source, destination] = pending_.front();
        MStatus status = Scene::current().connect(refOf(source), refOf(destination), false);
        if (!status) return status;
        made_.emplace_back(source, destination);
        // Erased only after the connection is made, so a failed one stays at the front and the
        // next doIt tries it again first.
        pending_.erase(pending_.begin());
    }
    return MS::kSuccess;
}

// Undoes newest first: made connections are broken, then created nodes are deleted. A shape made
// without a parent is recorded before its transform, so the transform is deleted first. Any node
// nodeOf no longer returns as live is skipped. Pending connections are left as they are, and the
// status is always success.
MStatus MDagModifier::undoIt() {
    Scene& scene = Scene::current();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        scene.disconnect(refOf(it->first), refOf(it->second));
    made_.clear();
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
        if (mayahost::Node* node = mayahost::nodeOf(*it)) scene.deleteNode(*node);
    created_.clear();
    return MS::kSuccess;
}
