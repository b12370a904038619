#pragma once
#include <maya/MTypes.h>
#include <maya/MFnBase.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>
#include <maya/MTypeId.h>

typedef MStatus (*MInitializeFunction)();

// What a plug-in registers with the host while it is being loaded or unloaded.
class OPENMAYA_EXPORT MFnPlugin : public MFnBase {
public:
    MFnPlugin() = default;
    MFnPlugin(MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
              const char* requiredApiVersion = "Any", MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPlugin; }

    MString vendor(MStatus* status = nullptr) const;
    MString version(MStatus* status = nullptr) const;
    MString name(MStatus* status = nullptr) const;
    MString loadPath(MStatus* status = nullptr) const;
    MString apiVersion(MStatus* status = nullptr) const;

    // Fails, registering nothing, when the name or the id is already taken or initialize fails.
    MStatus registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                         MInitializeFunction initFunction, MPxNode::Type type = MPxNode::kDependNode,
                         const MString* classification = nullptr);
    MStatus deregisterNode(const MTypeId& typeId);
    MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                            MCreateSyntaxFunction createSyntaxFunction = nullptr);
    MStatus deregisterCommand(const MString& commandName);

    MAYAHOST_FUNCTION_SET(MFnPlugin);
};

// The entry points every plug-in defines and the host looks up by name, with C linkage and,
// in a plug-in built with hidden visibility, exported all the same. They return MStatus across
// C linkage, which clang warns of at the first declaration: that one is here.
#ifdef _WIN32
#define MAYAHOST_PLUGIN_ENTRY PLUGIN_EXPORT
#else
#define MAYAHOST_PLUGIN_ENTRY __attribute__((visibility("default")))
#endif
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" MAYAHOST_PLUGIN_ENTRY MStatus initializePlugin(MObject object);
extern "C" MAYAHOST_PLUGIN_ENTRY MStatus uninitializePlugin(MObject object);
#ifdef __clang__
#pragma clang diagnostic pop
#endif

// The interface version the plug-in is built for, which the host checks before it loads the
// plug-in. Every file that includes this header defines it, so a plug-in of several such files
// defines MNoVersionString before the include in all of them but one.
#ifndef MNoVersionString
#define MAYAHOST_VERSION_TEXT(version) #version
#define MAYAHOST_VERSION_STRING(version) MAYAHOST_VERSION_TEXT(version)
extern "C" MAYAHOST_PLUGIN_ENTRY const char MApiVersion[] = MAYAHOST_VERSION_STRING(MAYA_API_VERSION);
#undef MAYAHOST_VERSION_STRING
#undef MAYAHOST_VERSION_TEXT
#endif
#undef MAYAHOST_PLUGIN_ENTRY
