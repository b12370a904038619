// A plug-in without the interface version string: the host must refuse it without calling
// initializePlugin, even though the host library it links against is loaded with it.
#define MNoVersionString
#include <maya/MFnPlugin.h>

MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.0");
    return MS::kSuccess;
}

MStatus uninitializePlugin(MObject) { return MS::kSuccess; }
