#pragma once
// The host's own way into the private state of the interface's classes, for what its code needs
// beyond the interface. Each class that the host reaches into names this struct its friend;
// plug-ins cannot see it.
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <mayahost/ValueArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>
#include <vector>

namespace mayahost {

struct HostAccess {
    static void setText(MStatus& status, const MString& text) { status.text_ = text; }

    static MObject object(std::shared_ptr<HostObject> object) { return MObject(std::move(object)); }
    static const std::shared_ptr<HostObject>& hostObject(const MObject& object) { return object.object_; }

    using PlugStep = MPlug::Step;
    static MPlug plug(const MObject& node, std::vector<PlugStep> path) { return MPlug(node, std::move(path)); }
    static const std::vector<PlugStep>& plugPath(const MPlug& plug) { return plug.path_; }

    static Node* node(const MPxNode& user) { return user.node_; }
    static void setNode(MPxNode& user, Node* node) { user.node_ = node; }

    template <class Array, class T>
    static Array sharedArray(std::shared_ptr<std::vector<T>> storage) { return Array(std::move(storage)); }
    template <class T, class Self>
    static const std::shared_ptr<std::vector<T>>& arrayStorage(const ValueArray<T, Self>& array) {
        return array.storage_;
    }

    static MDataBlock dataBlock(Node* node) { return MDataBlock(node); }
    static MDataHandle dataHandle(Slot* slot, const Attribute* attribute, int component) {
        return MDataHandle(slot, attribute, component);
    }
};

// An array that reads and writes `storage` in place, as the arrays a data object hands out do;
// and the storage an array reads and writes.
template <class Array, class T>
Array sharedArray(std::shared_ptr<std::vector<T>> storage) {
    return HostAccess::sharedArray<Array>(std::move(storage));
}
template <class T, class Self>
const std::shared_ptr<std::vector<T>>& arrayStorage(const ValueArray<T, Self>& array) {
    return HostAccess::arrayStorage(array);
}

}  // namespace mayahost
