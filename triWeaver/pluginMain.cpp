// triWeaver's entry points: its one node type, zuTriWeaver.
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>

#include "triWeaver/zuTriWeaver.h"

// Registers the one dependency node under the name zuTriWeaver, with its id, creator and
// initialize; if registration fails, the error is shown and the failed status is returned, so the
// plugin does not load.
MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "triWeaver developers", "1.0", "Any");
    MStatus status = plugin.registerNode("zuTriWeaver", zuTriWeaver::id, zuTriWeaver::creator,
                                         zuTriWeaver::initialize, MPxNode::kDependNode);
    if (!status) MGlobal::displayError("Can not register zuTriWeaver node");
    return status;
}

// Deregisters by the same id that initializePlugin registered; a failure is shown and returned.
MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    MStatus status = plugin.deregisterNode(zuTriWeaver::id);
    if (!status) MGlobal::displayError("deregisterNode zuTriWeaver");
    return status;
}
