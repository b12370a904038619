// Loading plug-in libraries, and what they register through MFnPlugin.
// The host defines no version string: the one the loader finds must be the plug-in's own.
#define MNoVersionString
#include "data/HostText.h"
#include "plugins/Plugins.h"

#include <dlfcn.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <mayahost/Plugins.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "commands/CommandRegistry.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

namespace fs = std::filesystem;

namespace mayahost {

namespace {

using EntryPoint = MStatus (*)(MObject);

// Every library that is open, as shared records. A record can stay here with loaded false when a
// failed load or an unload leaves types or commands registered, so that find and a later
// loadPlugin reuse its open handle.
std::vector<std::shared_ptr<PluginRecord>>& plugins() {
    static std::vector<std::shared_ptr<PluginRecord>> list;
    return list;
}

// Reports the text to the user and also returns it inside the status, so callers can return the
// result directly.
MStatus failure(const std::string& text) {
    MGlobal::displayError(MString(text.c_str()));
    return mayahost::statusWithText(MS::kFailure, text.c_str());
}

// The file name without its last extension: "/a/b/foo.so" gives "foo".
std::string pluginName(const std::string& path) { return fs::path(path).stem().string(); }

// A path as given, or the first match for a bare name on the search path.
std::string resolve(const std::string& nameOrPath) {
    // Only a name containing '/' is taken as a path; it must exist and is made absolute and
    // normalised, so one file always gives one string for find to compare. A bare name is tried as
    // given and then with ".so" in each search directory in order, and the first regular file
    // wins. Filesystem errors count as absence, and the result is empty when nothing matches.
    std::error_code error;
    if (nameOrPath.find('/') != std::string::npos) {
        return fs::exists(nameOrPath, error) ? fs::absolute(nameOrPath, error).lexically_normal().string() : "";
    }
    for (const std::string& dir : pluginSearchPath())
        for (const std::string& file : {nameOrPath, nameOrPath + ".so"}) {
            fs::path candidate = fs::path(dir) / file;
            if (fs::is_regular_file(candidate, error)) return fs::absolute(candidate, error).lexically_normal().string();
        }
    return "";
}

// A record matches by stem, by stored path, or by the path the argument resolves to, so "foo",
// "/dir/foo.so" and "./foo.so" can all reach the same record. The first match in load order wins.
std::shared_ptr<PluginRecord> find(const std::string& nameOrPath) {
    for (auto& p : plugins())
        if (p->name == nameOrPath || p->path == nameOrPath || p->path == resolve(nameOrPath)) return p;
    return nullptr;
}

// "2014" and any release of it up to the host's own ("201402").
bool versionSupported(const char* version) {
    // Requires exactly six decimal digits read as a number from 201400 up to MAYA_API_VERSION:
    // "201400" passes, while "20140" (five digits) and "201399" fail.
    if (!version || std::strlen(version) != 6 || std::strspn(version, "0123456789") != 6) return false;
    long value = std::strtol(version, nullptr, 10);
    return value >= 201400 && value <= MAYA_API_VERSION;
}

// Starts with the built-in directory, so that directory is always searched before any added one.
std::vector<std::string>& searchPath() {
    static std::vector<std::string> dirs{MAYAHOST_PLUGIN_DIR};
    return dirs;
}

}  // namespace

const std::vector<std::string>& pluginSearchPath() { return searchPath(); }

// Appends without checking for duplicates or existence; resolve searches the directories in the
// order they were added.
void addPluginSearchPath(const std::string& dir) { searchPath().push_back(dir); }

// True only while a record exists whose initializePlugin succeeded and that has not been unloaded
// since.
bool isPluginLoaded(const std::string& nameOrPath) {
    auto p = find(nameOrPath);
    return p && p->loaded;
}

std::vector<std::string> nodeTypesOf(const std::string& nameOrPath) {
    std::vector<std::string> names;
    auto record = find(nameOrPath);
    // Empty for an unknown or unloaded plug-in; otherwise the registry's types attributed to this
    // record.
    if (!record || !record->loaded) return names;
    for (NodeType* type : Registry::instance().typesOf(record.get())) names.push_back(type->name);
    return names;
}

MStatus loadPlugin(const std::string& nameOrPath) {
    std::string path = resolve(nameOrPath);
    if (path.empty()) {
        std::string dirs;
        // The directories are joined with ':' for the message.
        for (auto& d : pluginSearchPath()) dirs += (dirs.empty() ? "" : ":") + d;
        return failure("loadPlugin: Plug-in \"" + nameOrPath + "\" was not found (plug-in path: " + dirs + ")");
    }
    // The lookup uses the resolved absolute path, so a library already opened under another
    // spelling is reused and not opened twice.
    auto record = find(path);
    // Loading a loaded plug-in succeeds without calling initializePlugin again.
    if (record && record->loaded) return MS::kSuccess;
    // Only a library without a record is opened. A record left open by a failed initialisation or
    // a partial unload keeps its handle, and only initializePlugin runs again.
    if (!record) {
        // RTLD_NOW resolves every symbol here, so missing dependencies fail now rather than at a
        // later call; RTLD_LOCAL keeps this library's symbols from serving later ones.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return failure(std::string("loadPlugin: cannot load \"") + path + "\": " + dlerror());
        const char* version = static_cast<const char*>(dlsym(library, "MApiVersion"));
        auto initialize = reinterpret_cast<EntryPoint>(dlsym(library, "initializePlugin"));
        auto uninitialize = reinterpret_cast<EntryPoint>(dlsym(library, "uninitializePlugin"));
        // The checks run in order (the version symbol, its value, then both entry points), and the
        // first that fails names the reason.
        std::string problem = !version ? "it exports no MApiVersion"
                              : !versionSupported(version)
                                  ? std::string("it was built for interface version ") + version +
                                        ", this host provides " + std::to_string(MAYA_API_VERSION)
                              : !initialize || !uninitialize ? "it lacks initializePlugin or uninitializePlugin"
                                                             : "";
        if (!problem.empty()) {
            dlclose(library);
            return failure("loadPlugin: \"" + path + "\" is not a plug-in for this host: " + problem);
        }
        // A record is created only after every check passes.
        record = std::make_shared<PluginRecord>();
        record->name = pluginName(path);
        record->path = path;
        record->library = library;
        record->apiVersion = version;
        plugins().push_back(record);
    }
    // Looked up again because a reused record comes without the pointer from the opening branch.
    auto initialize = reinterpret_cast<EntryPoint>(dlsym(record->library, "initializePlugin"));
    // initializePlugin receives the object that recordOf maps back to this record; that is how its
    // MFnPlugin calls attach types and commands here.
    MStatus status = initialize(mayahost::objectFor(record));
    if (!status) {
        // Take back what the plug-in registered before it failed, so that a later load starts clean.
        for (NodeType* type : Registry::instance().typesOf(record.get()))
            if (Scene::current().nodesOfType(type).empty()) Registry::instance().deregisterType(*type);
        for (const std::string& command : record->commands) deregisterPluginCommand(command);
        record->commands.clear();
        // A type kept because scene nodes still use it keeps the library open, and the record
        // stays listed with loaded false.
        if (Registry::instance().typesOf(record.get()).empty()) {
            dlclose(record->library);
            auto& list = plugins();
            list.erase(std::remove(list.begin(), list.end(), record), list.end());
        }
        return failure("loadPlugin: initializePlugin function failed (" + record->name + ")");
    }
    // Set only after initializePlugin succeeds.
    record->loaded = true;
    return MS::kSuccess;
}

MStatus unloadPlugin(const std::string& nameOrPath) {
    auto record = find(nameOrPath);
    if (!record || !record->loaded) return failure("unloadPlugin: Plug-in \"" + nameOrPath + "\" is not loaded");
    // Counts the scene's nodes across all of the plug-in's types; any nonzero count refuses the
    // unload before uninitializePlugin runs, e.g. two nodes give "in use by 2 node(s)".
    size_t inUse = 0;
    for (NodeType* type : Registry::instance().typesOf(record.get()))
        inUse += Scene::current().nodesOfType(type).size();
    if (inUse)
        return failure("unloadPlugin: Plug-in \"" + record->name + "\" is in use by " + std::to_string(inUse) +
                       " node(s); delete them first");
    auto uninitialize = reinterpret_cast<EntryPoint>(dlsym(record->library, "uninitializePlugin"));
    MStatus status = uninitialize(mayahost::objectFor(record));
    // Cleared even when uninitializePlugin fails, so the plug-in is then reported unloaded, and a
    // later loadPlugin calls initializePlugin on the still-open library.
    record->loaded = false;
    if (!status) return failure("unloadPlugin: uninitializePlugin function failed (" + record->name + ")");
    // Code still reachable from a registered type or command keeps the library open.
    if (Registry::instance().typesOf(record.get()).empty() && record->commands.empty()) {
        dlclose(record->library);
        auto& list = plugins();
        list.erase(std::remove(list.begin(), list.end(), record), list.end());
    }
    return MS::kSuccess;
}

}  // namespace mayahost

// ---- MFnPlugin

using mayahost::PluginRecord;

namespace {

// Null when the object does not wrap a PluginRecord; every MFnPlugin method turns that into
// noPlugin's status.
PluginRecord* recordOf(const MObject& object) { return dynamic_cast<PluginRecord*>(mayahost::hostObject(object).get()); }

MStatus noPlugin() { return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The object is not a plug-in"); }

// Locator, deformer and emitter map to their own kinds and API types; every other MPxNode type
// falls back to a plain dependency node.
mayahost::NodeKind kindOf(MPxNode::Type type, MFn::Type& apiType) {
    switch (type) {
        case MPxNode::kLocatorNode: apiType = MFn::kPluginLocatorNode; return mayahost::NodeKind::Locator;
        case MPxNode::kDeformerNode: apiType = MFn::kPluginDeformerNode; return mayahost::NodeKind::Deformer;
        case MPxNode::kEmitterNode: apiType = MFn::kPluginEmitterNode; return mayahost::NodeKind::Emitter;
        default: apiType = MFn::kPluginDependNode; return mayahost::NodeKind::Depend;
    }
}

}  // namespace

// A null vendor or version becomes "Unknown", and the required-API argument is ignored. The object
// is kept even when it is not a plug-in, so each later call checks it again.
MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version, const char*, MStatus* status) {
    object_ = object;
    PluginRecord* record = recordOf(object);
    if (record) {
        record->vendor = vendor ? vendor : "Unknown";
        record->version = version ? version : "Unknown";
    }
    if (status) *status = record ? MStatus() : noPlugin();
}

MString MFnPlugin::vendor(MStatus* status) const {
    if (status) *status = recordOf(object_) ? MStatus() : noPlugin();
    return recordOf(object_) ? mayahost::mString(recordOf(object_)->vendor) : MString();
}

MString MFnPlugin::version(MStatus* status) const {
    if (status) *status = recordOf(object_) ? MStatus() : noPlugin();
    return recordOf(object_) ? mayahost::mString(recordOf(object_)->version) : MString();
}

MString MFnPlugin::name(MStatus* status) const {
    if (status) *status = recordOf(object_) ? MStatus() : noPlugin();
    return recordOf(object_) ? mayahost::mString(recordOf(object_)->name) : MString();
}

// The directory that holds the library, not the file itself.
MString MFnPlugin::loadPath(MStatus* status) const {
    if (status) *status = recordOf(object_) ? MStatus() : noPlugin();
    return recordOf(object_) ? mayahost::mString(std::filesystem::path(recordOf(object_)->path).parent_path().string()) : MString();
}

MString MFnPlugin::apiVersion(MStatus* status) const {
    if (status) *status = recordOf(object_) ? MStatus() : noPlugin();
    return recordOf(object_) ? mayahost::mString(recordOf(object_)->apiVersion) : MString();
}

// Setting plugin ties the type to the record, so that typesOf finds it for unloading and for
// cleanup after a failed load. The creator is wrapped to return MPxNode*, a null init function
// becomes an empty std::function, and the last argument is ignored.
MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                MInitializeFunction initFunction, MPxNode::Type type, const MString*) {
    PluginRecord* record = recordOf(object_);
    if (!record) return noPlugin();
    if (!creatorFunction) return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): A node type needs a creator");
    auto nodeType = std::make_shared<mayahost::NodeType>();
    nodeType->name = typeName.asChar();
    nodeType->id = typeId;
    nodeType->pxType = type;
    nodeType->kind = kindOf(type, nodeType->apiType);
    nodeType->plugin = record;
    nodeType->creator = [creatorFunction] { return static_cast<MPxNode*>(creatorFunction()); };
    MStatus status = mayahost::Registry::instance().registerType(
        nodeType, initFunction ? std::function<MStatus()>(initFunction) : std::function<MStatus()>());
    if (!status) MGlobal::displayError(MString("registerNode: ") + status.errorString());
    return status;
}

// Only a type this plug-in registered can be removed, and only while no node of it exists in the
// current scene.
MStatus MFnPlugin::deregisterNode(const MTypeId& typeId) {
    PluginRecord* record = recordOf(object_);
    if (!record) return noPlugin();
    mayahost::NodeType* type = mayahost::Registry::instance().findType(typeId.id());
    if (!type || type->plugin != record)
        return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The plug-in registered no node type of that id");
    if (!mayahost::Scene::current().nodesOfType(type).empty())
        return mayahost::statusWithText(MS::kFailure, "(kFailure): Nodes of the type still exist");
    return mayahost::Registry::instance().deregisterType(*type);
}

// The name is recorded only when registration succeeds, so unloading and failed-load cleanup
// deregister just those names. The syntax function is ignored.
MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction, MCreateSyntaxFunction) {
    PluginRecord* record = recordOf(object_);
    if (!record) return noPlugin();
    MStatus status = mayahost::registerPluginCommand(commandName.asChar(), creatorFunction);
    if (status) record->commands.push_back(commandName.asChar());
    else MGlobal::displayError(MString("registerCommand: ") + status.errorString());
    return status;
}

// The name leaves the record only after the registry accepts the deregistration; on failure it
// stays for unloading to retry.
MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
    PluginRecord* record = recordOf(object_);
    if (!record) return noPlugin();
    auto& commands = record->commands;
    auto it = std::find(commands.begin(), commands.end(), std::string(commandName.asChar()));
    if (it == commands.end())
        return mayahost::statusWithText(MS::kInvalidParameter, "(kInvalidParameter): The plug-in registered no command of that name");
    MStatus status = mayahost::deregisterPluginCommand(commandName.asChar());
    if (status) commands.erase(it);
    return status;
}
