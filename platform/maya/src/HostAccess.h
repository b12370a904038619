#pragma once
// The host's own way into the private state of the interface's classes, for what its code needs
// beyond the interface. Each class that the host reaches into names this struct its friend;
// plug-ins cannot see it.
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>

namespace mayahost {

struct HostAccess {
    static void setText(MStatus& status, const MString& text) { status.text_ = text; }

    static MObject object(std::shared_ptr<HostObject> object) { return MObject(std::move(object)); }
    static const std::shared_ptr<HostObject>& hostObject(const MObject& object) { return object.object_; }
};

}  // namespace mayahost
