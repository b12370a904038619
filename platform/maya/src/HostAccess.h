#pragma once
// The host's own way into the private state of the interface's classes, for what its code needs
// beyond the interface. Each class that the host reaches into names this struct its friend;
// plug-ins cannot see it.
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace mayahost {

struct HostAccess {
    static void setText(MStatus& status, const MString& text) { status.text_ = text; }
};

}  // namespace mayahost
