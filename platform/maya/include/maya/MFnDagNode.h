/*
 * Declares the function set for nodes in the DAG hierarchy. It extends the dependency-node set
 * with parent and child navigation and with path names, and it can be attached by object or by
 * MDagPath. Its create overloads place the new node under a given parent.
 */
#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>

class OPENMAYA_EXPORT MFnDagNode : public MFnDependencyNode {
public:
    MFnDagNode() = default;
    MFnDagNode(const MObject& object, MStatus* status = nullptr);
    /* Attaches through a path rather than a bare object. */
    MFnDagNode(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDagNode; }
    MStatus setObject(const MObject& object) override;

    /* With the default null parent, no parent node is given. */
    MObject create(const MString& typeName, const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
    MObject create(const MString& typeName, const MString& name, const MObject& parent = MObject::kNullObj,
                   MStatus* status = nullptr);
    /* Parents and children are each reached by an index from 0 to their count - 1, and a node may
       report more than one parent. */
    unsigned int parentCount(MStatus* status = nullptr) const;
    MObject parent(unsigned int index, MStatus* status = nullptr) const;
    unsigned int childCount(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
    /* Fills path and reports success through the status; dagPath returns the path instead and
       reports through its optional status pointer. */
    MStatus getPath(MDagPath& path) const;
    MDagPath dagPath(MStatus* status = nullptr) const;
    MString fullPathName(MStatus* status = nullptr) const;
    MString partialPathName(MStatus* status = nullptr) const;

    MAYAHOST_FUNCTION_SET(MFnDagNode);
};
