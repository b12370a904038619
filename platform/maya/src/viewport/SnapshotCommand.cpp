// snapshotView "file.png" [-width W] [-height H] [-camera name]: renders the view to a PNG.
#include <maya/MGlobal.h>

#include <cmath>

#include "commands/CommandArgs.h"
#include "commands/CommandRegistry.h"
#include "graph/Scene.h"
#include "viewport/PngFile.h"
#include "viewport/Viewport.h"

using namespace mayahost;

namespace {

// The name that every error message from this command carries.
constexpr const char* kCommand = "snapshotView";

// Reads the flag as a number, taking `fallback` when the flag is absent. It turns away fractions
// and values outside 1 to kMaxSize: 2.5 and 0 both fail, and NaN fails both tests.
MStatus sizeFlag(const CommandArgs& parsed, const char* flag, int fallback, int& size) {
    double value = 0;
    MStatus status = parsed.number(flag, fallback, value);
    if (!status) return status;
    if (value != std::floor(value) || !(value >= 1 && value <= Viewport::kMaxSize))
        return commandError(kCommand, std::string("-") + flag +
                                          " must be a whole number from 1 to " +
                                          std::to_string(Viewport::kMaxSize));
    size = int(value);
    return MS::kSuccess;
}

}  // namespace

// Answers the file name.
MAYAHOST_BUILTIN_COMMAND(snapshotView, args, result) {
    CommandArgs parsed;
    // Each flag has a short and a long name and takes one argument.
    MStatus status = CommandArgs::parse(
        kCommand, args, {{"w", "width", 1}, {"h", "height", 1}, {"c", "camera", 1}}, parsed);
    if (!status) return status;
    // Exactly one non-empty file name is required.
    if (parsed.positional.size() != 1 || parsed.positional[0].empty())
        return commandError(kCommand, "needs one file name");
    // These defaults are also the fallbacks, so an absent flag keeps 640x480.
    int width = 640, height = 480;
    if (!(status = sizeFlag(parsed, "width", width, width))) return status;
    if (!(status = sizeFlag(parsed, "height", height, height))) return status;
    Node* camera = nullptr;
    if (parsed.has("camera")) {
        // The flag may name a camera shape or its transform; cameraShapeOf resolves either to the
        // shape.
        Node* named = Scene::current().findNode(parsed.text("camera"));
        camera = named ? cameraShapeOf(*named) : nullptr;
        if (!camera)
            return commandError(kCommand, "\"" + parsed.text("camera") + "\" is not a camera");
    }
    RgbaImage image;
    std::string error;
    // Passing the PNG writer's needs makes the render refuse up front, instead of the encode
    // failing after drawing, when the address space for both cannot be had.
    if (!Viewport::instance().render(width, height, camera, image, error,
                                     pngWriteBytes(width, height)))
        return commandError(kCommand, error);
    if (!writePng(parsed.positional[0], image, error)) return commandError(kCommand, error);
    // On success, the command answers with the file name it wrote.
    result.set(parsed.positional[0]);
    return MS::kSuccess;
}
