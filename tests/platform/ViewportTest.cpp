// The host's view: the default camera, snapshots of meshes and locators, text, and the errors of
// the snapshot command. Pixels are checked where the projection puts them, not against stored
// images. The locator is "testLocator" of tests/plugins/locatorTestPlugin.cpp.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <maya/M3dView.h>
#include <maya/MGlobal.h>
#include <mayahost/Messages.h>
#include <mayahost/Plugins.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "graph/Scene.h"
#include "sceneTesting.h"
#include "viewTesting.h"
#include "viewport/PngFile.h"
#include "viewport/Viewport.h"

using mayahost::Message;
using mayahost::RgbaImage;
using mayahost::Scene;

namespace {

using namespace viewTesting;

using sceneTesting::run;

// Each test starts from a reset scene, with its own empty temporary folder and the locator plug-in
// loaded. TearDown resets the scene, the context factory and the folder, so one test's leftovers
// cannot reach the next.
class ViewportTest : public ::testing::Test {
protected:
    void SetUp() override {
        sceneTesting::addTestPluginSearchPath();
        sceneTesting::resetScene();
        // The folder name joins the process id and the test's name, so separate test processes and
        // separate tests never share files; process 4242 running MeshesAreDrawnAsWireframes writes
        // under viewportTest-4242-MeshesAreDrawnAsWireframes in the system temp directory.
        dir = std::filesystem::temp_directory_path() /
              ("viewportTest-" + std::to_string(getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clearing first removes what an earlier run with the same id and name left behind, so
        // checks that a file does not exist start from an empty folder.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // A fatal failure in SetUp skips the test body, so no test runs without testLocator
        // registered.
        ASSERT_TRUE(run("loadPlugin locatorTestPlugin"));
    }
    void TearDown() override {
        Scene::current().reset();
        // SnapshotErrorsAreReportedAndWriteNothing installs a factory that yields no context;
        // restoring the default here keeps a failed assertion there from leaving later tests
        // without OpenGL.
        mayahost::Viewport::instance().setContextFactory(nullptr);
        std::filesystem::remove_all(dir);
    }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Every snapshot of a test overwrites the same view.png in the test's folder, so only the
    // returned image is kept.
    RgbaImage snapshot(const std::string& flags) {
        return viewTesting::snapshot(file("view.png"), flags);
    }

    // A dot of the colour at a world position: a transform with a testLocator below it. Answers
    // the locator's name.
    std::string addDot(const std::string& name, double x, double y, double z, const Rgb& color) {
        // One command creates the transform, the locator below it, and moves the transform, so the
        // locator is placed by its parent's translation.
        std::ostringstream s;
        s << "createNode transform -n " << name << "; createNode testLocator -p " << name
          << "; setAttr " << name << ".translate " << x << " " << y << " " << z << ";";
        EXPECT_TRUE(run(s.str()));
        mayahost::Node* transform = Scene::current().findNode(name);
        // If creation failed there is no shape to colour: the EXPECT above has already recorded
        // the failure, and an empty name is answered.
        if (!transform || transform->children.empty()) return "";
        // The shape's name is read back because the locator gets a generated name,
        // testLocatorShape1, testLocatorShape2 and so on.
        std::string shape = transform->children[0]->name;
        // Emptying the stream keeps the first command from being sent again in front of the
        // second.
        s.str("");
        // dotColor takes components from 0 to 1, so each 0 to 255 channel is divided by 255; {0,
        // 128, 255} becomes 0, about 0.502, 1.
        s << "setAttr " << shape << ".dotColor " << color[0] / 255.0 << " " << color[1] / 255.0
          << " " << color[2] / 255.0;
        EXPECT_TRUE(run(s.str()));
        return shape;
    }

    std::filesystem::path dir;
};

// Whether a span of columns, in the rows round `row` where text stands, holds label pixels.
bool labelBeside(const RgbaImage& image, int row, int from, int to) {
    // The band runs from 12 rows above the point's row to 5 rows below it; for row 50 it covers
    // rows 38 to 55 across columns from to to.
    return countColor(image, from, to, row - 12, row + 5, kLabel) > 0;
}

TEST_F(ViewportTest, EverySceneStartsWithThePerspCameraLookingAtTheOrigin) {
    mayahost::Node* shape = Scene::current().findNode("perspShape");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->type->name, "camera");
    ASSERT_TRUE(shape->parent);
    EXPECT_EQ(shape->parent->name, "persp");
    MDagPath camera;
    ASSERT_TRUE(M3dView::active3dView().getCamera(camera));
    EXPECT_EQ(std::string(camera.partialPathName().asChar()), "perspShape");
    // A dot at the origin is drawn at the centre, one at the camera's height above it higher up.
    addDot("centre", 0, 0, 0, {255, 0, 0});
    // An odd width and height give a single centre pixel, column 100 and row 50, where the origin
    // must land.
    RgbaImage image = snapshot("-width 201 -height 101");
    EXPECT_EQ(pixel(image, 100, 50), (Rgb{255, 0, 0}));
    // A corner far from the dot must stay background, so a view filled with red would fail.
    EXPECT_EQ(pixel(image, 5, 5), kBackground);
    short x = 0, y = 0;
    // The projection query must agree with where the snapshot drew the origin.
    EXPECT_TRUE(M3dView::active3dView().worldToView(MPoint(0, 0, 0), x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(ViewportTest, APointLandsOnItsProjectedPixelInItsColour) {
    struct Case {
        double x, y, z;
        Rgb color;
    };
    // Points off the axes and at different depths make the perspective and orthographic
    // projections disagree, so each mode's placement is tested on its own.
    const Case cases[] = {{0, 0, 0, {255, 0, 0}},
                          {2, 1, 0, {0, 255, 0}},
                          {-3, -1.5, 2, {255, 255, 0}},
                          {1.5, -1, -4, {0, 255, 255}}};
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        // Each mode rebuilds the scene and reloads the plug-in, as SetUp does, so dots and the
        // front camera from the previous mode are gone.
        Scene::current().reset();
        ASSERT_TRUE(run("loadPlugin locatorTestPlugin"));
        addFrontCamera(orthographic);
        for (size_t i = 0; i < std::size(cases); ++i)
            addDot("dot" + std::to_string(i), cases[i].x, cases[i].y, cases[i].z, cases[i].color);
        RgbaImage image = snapshot("-width 320 -height 200 -camera front");
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 200);
        for (const Case& c : cases) {
            // The expected pixel comes from frontProjection, not from the renderer, so placement
            // is checked against the projection rather than a stored image.
            auto [column, row] = frontProjection(c.x, c.y, c.z, orthographic, 320, 200);
            EXPECT_EQ(pixel(image, column, row), c.color) << c.x << " " << c.y << " " << c.z;
        }
    }
}

TEST_F(ViewportTest, TheLocatorMovesWithItsTransform) {
    addFrontCamera(true);
    addDot("mover", -5, 0, 0, {255, 0, 0});
    RgbaImage before = snapshot("-width 200 -height 100 -camera front");
    ASSERT_TRUE(run("setAttr mover.translate 5 0 0"));
    RgbaImage after = snapshot("-width 200 -height 100 -camera front");
    auto [leftColumn, leftRow] = frontProjection(-5, 0, 0, true, 200, 100);
    auto [rightColumn, rightRow] = frontProjection(5, 0, 0, true, 200, 100);
    EXPECT_EQ(pixel(before, leftColumn, leftRow), (Rgb{255, 0, 0}));
    // The right-hand spot must be empty before the move, so the later check proves the dot moved
    // instead of being drawn in both places.
    EXPECT_EQ(pixel(before, rightColumn, rightRow), kBackground);
    EXPECT_EQ(pixel(after, leftColumn, leftRow), kBackground);
    EXPECT_EQ(pixel(after, rightColumn, rightRow), (Rgb{255, 0, 0}));
    // A hidden transform hides the locator below it.
    ASSERT_TRUE(run("setAttr mover.visibility 0"));
    // The locator's own visibility is untouched; only the parent transform's is set to 0.
    EXPECT_EQ(pixel(snapshot("-width 200 -height 100 -camera front"), rightColumn, rightRow),
              kBackground);
}

// The view reads a connected switch as the plug holds it and getAttr shows it: NaN reads off, so
// the camera stays a perspective one and the locator is hidden.
TEST_F(ViewportTest, ConnectedSwitchesReadAsTheirPlugsHoldThem) {
    addFrontCamera(false);
    addDot("mover", 4, 0, 0, {255, 0, 0});
    ASSERT_TRUE(sceneTesting::loadTestAdder());
    // The adder's sum, set up by kAdderNan, drives the camera's orthographic switch.
    ASSERT_TRUE(run("createNode testAdder -n adder; " + sceneTesting::kAdderNan +
                    "; connectAttr adder.sum frontShape.orthographic"));
    auto [column, row] = frontProjection(4, 0, 0, false, 200, 100);
    // The dot is still found where the perspective projection puts it, so the NaN switch was read
    // as off.
    EXPECT_EQ(pixel(snapshot("-width 200 -height 100 -camera front"), column, row),
              (Rgb{255, 0, 0}));
    ASSERT_TRUE(run("connectAttr adder.sum mover.visibility"));
    // getAttr must report 0 for both connected plugs, matching what the view did with them.
    for (const char* plug : {"frontShape.orthographic", "mover.visibility"}) {
        int shown = -1;
        ASSERT_TRUE(MGlobal::executeCommand((std::string("getAttr ") + plug).c_str(), shown));
        EXPECT_EQ(shown, 0) << plug;
    }
    // With visibility driven by the same NaN sum, the dot's spot is now background.
    EXPECT_EQ(pixel(snapshot("-width 200 -height 100 -camera front"), column, row), kBackground);
}

TEST_F(ViewportTest, TextIsDrawnInTheCurrentColourWhereItsAlignmentPutsIt) {
    struct Case {
        int align;
        bool left, right;  // text expected on that side of the point
    };
    // From the expectations: align 0 puts text only right of the point, 2 only left, and 1 on both
    // sides.
    for (Case c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE("align " + std::to_string(c.align));
        Scene::current().reset();
        ASSERT_TRUE(run("loadPlugin locatorTestPlugin"));
        addFrontCamera(true);
        const std::string shape = addDot("labelled", 0, 0, 0, {255, 0, 0});
        // A dotSize of 1 keeps the dot inside the 3-column gap left out of the spans below, so any
        // colour found there is text.
        ASSERT_TRUE(run("setAttr " + shape + ".label -type \"string\" \"1234.500\"; setAttr " +
                        shape + ".dotSize 1; setAttr " + shape + ".align " +
                        std::to_string(c.align)));
        RgbaImage image = snapshot("-width 200 -height 100 -camera front");
        auto [column, row] = frontProjection(0, 0, 0, true, 200, 100);
        EXPECT_EQ(labelBeside(image, row, column - 60, column - 3), c.left);
        EXPECT_EQ(labelBeside(image, row, column + 3, column + 60), c.right);
        // Nothing of the text strays far from the point.
        EXPECT_FALSE(labelBeside(image, row, 0, column - 80) ||
                     labelBeside(image, row, column + 80, 200));
    }
}

TEST_F(ViewportTest, MeshesAreDrawnAsWireframes) {
    addFrontCamera(true);
    // The cube spans x from -4 to 4, so its right side projects to the column of x = 4.
    ASSERT_TRUE(run("polyCube -w 8 -h 8 -d 8 -n box"));
    RgbaImage image = snapshot("-width 200 -height 100 -camera front");
    auto [edgeColumn, edgeRow] = frontProjection(4, 0, 0, true, 200, 100);
    auto [centreColumn, centreRow] = frontProjection(0, 0, 0, true, 200, 100);
    bool wireNearEdge = false;
    // The column on each side is accepted as well, allowing one pixel of slack in where the line
    // is rasterised.
    for (int dx = -1; dx <= 1; ++dx)
        wireNearEdge = wireNearEdge || pixel(image, edgeColumn + dx, edgeRow) == kWire;
    EXPECT_TRUE(wireNearEdge);
    // The projected centre of the cube stays background, so faces are not filled.
    EXPECT_EQ(pixel(image, centreColumn, centreRow), kBackground);
}

TEST_F(ViewportTest, TheSameSceneGivesTheSameFile) {
    ASSERT_TRUE(run("polySphere -r 5 -n ball"));
    addDot("dot", 1, 2, 3, {0, 128, 255});
    // testLocatorShape1 is the name the first locator of a fresh scene gets, as
    // LocatorShapesAreNumberedThroughTheirPostConstructor shows.
    ASSERT_TRUE(run("setAttr testLocatorShape1.label -type \"string\" \"text\""));
    // Each call writes a new file with the command's short flags and reads the whole file back as
    // bytes.
    auto bytes = [&](const std::string& name) {
        EXPECT_TRUE(run("snapshotView \"" + file(name) + "\" -w 160 -h 120"));
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = bytes("a.png");
    EXPECT_FALSE(first.empty());
    // Two renders of an unchanged scene must give identical bytes, text and sphere included.
    EXPECT_EQ(first, bytes("b.png"));
}

TEST_F(ViewportTest, LocatorShapesAreNumberedThroughTheirPostConstructor) {
    ASSERT_TRUE(run("createNode testLocator; createNode testLocator"));
    EXPECT_TRUE(Scene::current().findNode("testLocatorShape1"));
    EXPECT_TRUE(Scene::current().findNode("testLocatorShape2"));
}

TEST_F(ViewportTest, SnapshotErrorsAreReportedAndWriteNothing) {
    const std::string png = file("out.png");
    struct Case {
        std::string flags, message;
    };
    // Sizes must be whole numbers from 1 to 16384: zero, 16385, a fraction and a negative each
    // fail with the same message, and a node that exists but is no camera fails like one that does
    // not exist.
    const Case cases[] = {
        {"-width 0", "snapshotView: -width must be a whole number from 1 to 16384"},
        {"-height 16385", "snapshotView: -height must be a whole number from 1 to 16384"},
        {"-width 2.5", "snapshotView: -width must be a whole number from 1 to 16384"},
        {"-width -3", "snapshotView: -width must be a whole number from 1 to 16384"},
        {"-camera time1", "snapshotView: \"time1\" is not a camera"},
        {"-camera nothing", "snapshotView: \"nothing\" is not a camera"},
    };
    for (const Case& c : cases) {
        // Messages are cleared before each case so hasMessage sees only that case's error.
        mayahost::clearRecordedMessages();
        EXPECT_FALSE(run("snapshotView \"" + png + "\" " + c.flags)) << c.flags;
        EXPECT_TRUE(mayahost::hasMessage(Message::kError, c.message)) << c.flags;
        EXPECT_FALSE(std::filesystem::exists(png)) << c.flags;
    }
    mayahost::clearRecordedMessages();
    EXPECT_FALSE(run("snapshotView"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "snapshotView: needs one file name"));

    mayahost::clearRecordedMessages();
    // SetUp creates only the test's folder, so missing/folder does not exist, and the error
    // carries the system's reason text.
    const std::string unwritable = file("missing/folder/out.png");
    EXPECT_FALSE(run("snapshotView \"" + unwritable + "\" -w 8 -h 8"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError, "snapshotView: cannot write '" + unwritable +
                                                          "': No such file or directory"));

    mayahost::clearRecordedMessages();
    // A focal length of 0 cannot project, so the snapshot fails before any file is written.
    ASSERT_TRUE(run("setAttr perspShape.focalLength 0"));
    EXPECT_FALSE(run("snapshotView \"" + png + "\" -w 8 -h 8"));
    EXPECT_TRUE(mayahost::hasMessage(Message::kError,
                                     "snapshotView: the camera perspShape cannot project: its "
                                     "focalLength must be a finite number above 0"));

    mayahost::clearRecordedMessages();
    // The focal length is restored so the missing context is the only fault left.
    ASSERT_TRUE(run("setAttr perspShape.focalLength 35"));
    // A factory answering null stands for a platform where no OpenGL context can be made.
    mayahost::Viewport::instance().setContextFactory([] { return static_cast<void*>(nullptr); });
    EXPECT_FALSE(run("snapshotView \"" + png + "\" -w 8 -h 8"));
    EXPECT_TRUE(
        mayahost::hasMessage(Message::kError, "snapshotView: no OpenGL context is available"));
    EXPECT_FALSE(std::filesystem::exists(png));
    // With the default factory back the same snapshot succeeds, so the earlier failures left no
    // state that blocks rendering.
    mayahost::Viewport::instance().setContextFactory(nullptr);
    EXPECT_TRUE(run("snapshotView \"" + png + "\" -w 8 -h 8"));
}

TEST_F(ViewportTest, DrawingOutsideARenderFailsOrDrawsNothing) {
    M3dView view = M3dView::active3dView();
    // Outside a render, beginGL, endGL and drawText all report failure instead of drawing.
    EXPECT_FALSE(view.beginGL());
    EXPECT_FALSE(view.endGL());
    EXPECT_FALSE(view.drawText("x", MPoint(0, 0, 0)));
    // After a render no context is current: the image's memory is not drawn into by OpenGL
    // calls made later.
    snapshot("-w 4 -h 4");
    // A null version string shows that no context is current once the snapshot has finished.
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
    // With no context current this clear must not write into the snapshot's released image memory.
    glClear(GL_COLOR_BUFFER_BIT);
}

// A shape whose evaluation throws fails the snapshot, naming it. The failed render stops drawing
// and leaves no context current, so the next one works and later OpenGL calls draw nothing into
// the freed image.
TEST_F(ViewportTest, AShapeWhoseEvaluationThrowsFailsTheSnapshotAndTheViewRecovers) {
    struct Case {
        std::string create, shape;
    };
    const Case cases[] = {
        {"polyCube -n box", "boxShape"},
        {"createNode transform -n box; createNode testLocator -p box", "testLocatorShape1"},
    };
    const std::string png = file("out.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Scene::current().reset();
        mayahost::clearRecordedMessages();
        // The previous case's successful snapshot left out.png behind; removing it lets the
        // existence check see only this case's result.
        std::filesystem::remove(png);
        ASSERT_TRUE(run("loadPlugin locatorTestPlugin; loadPlugin faultTestPlugin; " + c.create +
                        "; createNode testThrower -n bad; connectAttr bad.output box.visibility"));
        EXPECT_FALSE(run("snapshotView \"" + png + "\" -w 8 -h 8"));
        EXPECT_TRUE(mayahost::hasMessage(
            Message::kError,
            "snapshotView: " + c.shape + ": draw failed: compute failed on purpose"));
        EXPECT_FALSE(std::filesystem::exists(png));
        EXPECT_FALSE(mayahost::Viewport::instance().drawing());
        EXPECT_EQ(glGetString(GL_VERSION), nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        // Disconnecting removes the fault; the next snapshot must then succeed, showing the failed
        // render left the view usable.
        ASSERT_TRUE(run("disconnectAttr bad.output box.visibility"));
        EXPECT_TRUE(run("snapshotView \"" + png + "\" -w 8 -h 8"));
    }
}

// A locator that throws inside glBegin is reported; the locators after it, and the next render,
// draw as if it had not been there.
TEST_F(ViewportTest, ALocatorThrowingInsideAPrimitiveLeavesNoStateBehind) {
    addFrontCamera(true);
    ASSERT_TRUE(
        run("loadPlugin faultTestPlugin; createNode transform -n bad; "
            "createNode testThrowingLocator -p bad; setAttr bad.translate -5 0 0"));
    addDot("dot", 5, 0, 0, {255, 0, 0});
    auto [column, row] = frontProjection(5, 0, 0, true, 200, 100);
    // A second render checks that the first failure left no state behind; each reports the error
    // again.
    for (int render = 0; render < 2; ++render) {
        SCOPED_TRACE("render " + std::to_string(render));
        mayahost::clearRecordedMessages();
        RgbaImage image = snapshot("-width 200 -height 100 -camera front");
        EXPECT_TRUE(mayahost::hasMessage(
            Message::kError, "testThrowingLocatorShape1: draw failed: draw failed on purpose"));
        // The dot, 5 pixels wide, in its colour where its own transform puts it.
        EXPECT_EQ(pixel(image, column, row), (Rgb{255, 0, 0}));
        // A dot 5 pixels wide covers two columns on each side of its centre: columns c to c + 2
        // are red, c + 3 is background.
        EXPECT_EQ(pixel(image, column + 2, row), (Rgb{255, 0, 0}));
        EXPECT_EQ(pixel(image, column + 3, row), kBackground);
    }
}

// A camera whose world matrix has no inverse cannot look at anything: the snapshot fails naming
// it, and so does projecting a point through it.
TEST_F(ViewportTest, ACameraWithASingularTransformFails) {
    // A scale of 0 0 0 zeroes every axis and 1 0 1 zeroes only y; either makes the camera's world
    // matrix singular.
    for (const char* scale : {"0 0 0", "1 0 1"}) {
        SCOPED_TRACE(scale);
        mayahost::clearRecordedMessages();
        ASSERT_TRUE(run("polyCube; setAttr persp.scale " + std::string(scale)));
        const std::string png = file("out.png");
        EXPECT_FALSE(run("snapshotView \"" + png + "\" -w 64 -h 64"));
        EXPECT_TRUE(mayahost::hasMessage(Message::kError,
                                         "snapshotView: the camera perspShape cannot project: its "
                                         "world matrix has no inverse"));
        EXPECT_FALSE(std::filesystem::exists(png));
        short x = 0, y = 0;
        MStatus status;
        // Projecting through the same camera fails too, and the status reports the failure.
        EXPECT_FALSE(M3dView::active3dView().worldToView(MPoint(0, 0, 0), x, y, &status));
        EXPECT_FALSE(status);
    }
    // Restoring a scale of 1 makes the matrix invertible again, and the snapshot succeeds.
    ASSERT_TRUE(run("setAttr persp.scale 1 1 1"));
    EXPECT_TRUE(run("snapshotView \"" + file("out.png") + "\" -w 64 -h 64"));
}

}  // namespace
