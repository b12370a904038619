// The plug-in's version string comes from its entry points' file.
#define MNoVersionString
#include "common/pluginRegistration.h"

#include <maya/MGlobal.h>

namespace {

// Commands register by name and creator; any other step is a node, registered with its id,
// creator, initializer and node type.
MStatus registerStep(MFnPlugin& plugin, const RegistrationStep& step) {
    if (step.kind == RegistrationStep::kCommand) return plugin.registerCommand(step.name, step.creator);
    return plugin.registerNode(step.name, step.id, step.creator, step.initialize, step.nodeType);
}

// Commands are removed by name and nodes by id.
MStatus deregisterStep(MFnPlugin& plugin, const RegistrationStep& step) {
    if (step.kind == RegistrationStep::kCommand) return plugin.deregisterCommand(step.name);
    return plugin.deregisterNode(step.id);
}

// Runs action on each step in order. An earlier failing command only shows commandMessage + label,
// and the walk goes on. An earlier failing node shows its message and stops, leaving completed
// false. With [node A, command B, node C], a failing B still lets C run, while a failing A stops
// the walk before B.
template <class Action>
MStatus walk(MFnPlugin& plugin, const std::vector<RegistrationStep>& steps, Action action,
             const char* nodeMessage, const char* nodeSuffix, const char* commandMessage, bool* completed) {
    MStatus status;
    if (completed) *completed = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const RegistrationStep& step = steps[i];
        status = action(plugin, step);
        // The last step's status is returned as it is, with no message, and completed is still set
        // true.
        if (i + 1 == steps.size()) break;
        if (status) continue;
        if (step.kind == RegistrationStep::kCommand) {
            MGlobal::displayError(MString(commandMessage) + step.label);
            continue;
        }
        MGlobal::displayError(MString(nodeMessage) + step.label + nodeSuffix);
        return status;
    }
    if (completed) *completed = true;
    return status;
}

}  // namespace

MStatus registerSteps(MFnPlugin& plugin, const std::vector<RegistrationStep>& steps, bool* completed) {
    return walk(plugin, steps, registerStep, "Can not register ", " node", "registerCommand ", completed);
}

MStatus deregisterSteps(MFnPlugin& plugin, const std::vector<RegistrationStep>& steps, bool* completed) {
    return walk(plugin, steps, deregisterStep, "deregisterNode ", "", "deregisterCommand ", completed);
}
