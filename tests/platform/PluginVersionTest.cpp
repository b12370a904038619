// The interface version string: what a plug-in exports from MFnPlugin.h, and what the loader
// makes of a plug-in without one.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <maya/MTypes.h>
#include <mayahost/Messages.h>
#include <mayahost/Plugins.h>

#include <string>
#include <vector>

#include "plugins/Plugins.h"
#include "sceneTesting.h"

namespace {

TEST(PluginVersion, APluginExportsTheVersionAndEntryPointsItsHeaderDeclares) {
    // RTLD_NOW resolves every symbol at load so a broken plug-in fails here with dlerror's text.
    // RTLD_LOCAL keeps the plug-in's symbols out of the global scope searched in
    // TheHostItselfExportsNoVersion.
    void* library = dlopen(TEST_PLUGIN_DIR "/graphTestPlugin.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    // The cast reads the symbol's address as the characters themselves, so the plug-in must export
    // the string as a character array, not as a pointer.
    const char* version = static_cast<const char*>(dlsym(library, "MApiVersion"));
    ASSERT_TRUE(version);
    // The exported string must be the decimal MAYA_API_VERSION this test is built with.
    EXPECT_EQ(std::string(version), std::to_string(MAYA_API_VERSION));
    EXPECT_TRUE(dlsym(library, "initializePlugin")) << "exported with C linkage";
    EXPECT_TRUE(dlsym(library, "uninitializePlugin"));
    dlclose(library);
}

TEST(PluginVersion, TheHostItselfExportsNoVersion) {
    // RTLD_DEFAULT searches the executable and every globally loaded library.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "MApiVersion"), nullptr)
        << "the loader would find the host's string for a plug-in that has none";
}

TEST(PluginVersion, APluginWithoutTheVersionIsRefused) {
    sceneTesting::resetScene();
    // The refusal is reported as an error message, and the plug-in must not end up registered as
    // loaded.
    EXPECT_FALSE(sceneTesting::run("loadPlugin \"" TEST_PLUGIN_DIR "/noVersionTestPlugin.so\""));
    const std::vector<std::string> errors = sceneTesting::messages(mayahost::Message::kError);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("it exports no MApiVersion"), std::string::npos) << errors[0];
    EXPECT_FALSE(mayahost::isPluginLoaded("noVersionTestPlugin"));
}

}  // namespace
