/*
 * Binds the function set to an MObject only when it holds mesh data, clearing the binding
 * otherwise; create wraps a new, empty MeshData in an object and binds to it.
 */
#include <maya/MFnMeshData.h>

#include "data/HostText.h"
#include "mesh/MeshData.h"

MFnMeshData::MFnMeshData(const MObject& object, MStatus* ReturnStatus) {
    const MStatus status = setObject(object);
    if (ReturnStatus) *ReturnStatus = status;
}

MStatus MFnMeshData::setObject(const MObject& object) {
    if (!mayahost::hostCast<mayahost::MeshData>(mayahost::hostObject(object))) {
        object_ = MObject();
        // On failure the previous binding is dropped too, so the function set never keeps pointing
        // at a stale object.
        return mayahost::statusWithText(MS::kInvalidParameter, "MFnMeshData: the object is not mesh data");
    }
    object_ = object;
    return MS::kSuccess;
}

MObject MFnMeshData::create(MStatus* ReturnStatus) {
    object_ = mayahost::objectFor(std::make_shared<mayahost::MeshData>());
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return object_;
}
