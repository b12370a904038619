// zuNoise through the host: the deformer command and its accessory nodes, the displacement in
// the accessory transform's space, the preview curves and the values it refuses.
#include <gtest/gtest.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <mayahost/Messages.h>
#include <mayahost/Plugins.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cacheTesting.h"
#include "graph/Scene.h"
#include "mesh/MeshData.h"
#include "pointSuite/noise/noiseGenerator.h"
#include "sceneTesting.h"

namespace {

using mayahost::MeshPoint;
using mayahost::Message;

using sceneTesting::run;

// Texts of the recorded errors, in the order they were recorded.
std::vector<std::string> errors() {
    std::vector<std::string> texts;
    for (const Message& m : mayahost::recordedMessages())
        if (m.kind == Message::kError) texts.push_back(m.text);
    return texts;
}

// Finds the shape in the host scene and returns its mesh points, or an empty list when there is no
// node or mesh, which the size checks then catch.
std::vector<MeshPoint> points(const std::string& shape) {
    mayahost::Node* node = mayahost::Scene::current().findNode(shape);
    auto mesh = node ? mayahost::meshDataForNode(node->object()) : nullptr;
    return mesh ? mesh->geometry.points() : std::vector<MeshPoint>();
}

// Reads a vector-array plug by name and copies it out of the plug's data.
MVectorArray curve(const std::string& plugName) {
    MSelectionList list;
    MPlug plug;
    EXPECT_TRUE(list.add(plugName.c_str()) && list.getPlug(0, plug)) << plugName;
    MFnVectorArrayData fn(plug.asMObject());
    MVectorArray copy;
    fn.copyTo(copy);
    return copy;
}

// Evaluates one axis's fractal noise outside the node, from octaves, frequency, amplitude and seed
// at (u, v); the tests use seed 0 for x, 1 for y and 2 for z.
float directNoise(int octaves, float freq, float amp, unsigned seed, float u, float v) {
    auto g = std::make_unique<NoiseGenerator>();
    g->octaves = octaves, g->freq = freq, g->amp = amp, g->seed = seed, g->needsInit = true;
    float coords[2] = {u, v};
    return fractalNoise2(*g, coords);
}

// The command that sets zuNoise1.deformSpace to a turn about z (cosine 0.8, sine 0.6), a stretch
// along z and a move, with the given last column (rows are points times the matrix).
std::string setSpaceWithLastColumn(const std::array<double, 4>& lastColumn) {
    // In each row the first three entries are the affine part, and the last row holds the move
    // (1.5, -0.25, 3).
    const double affine[4][3] = {{0.8, 0.6, 0}, {-0.6, 0.8, 0}, {0, 0, 2}, {1.5, -0.25, 3}};
    std::string command = "setAttr zuNoise1.deformSpace -type \"matrix\"";
    // Writes 16 values row by row: each row's three affine values, then that row's last-column
    // entry.
    for (int row = 0; row < 4; ++row) {
        for (double value : affine[row]) command += " " + std::to_string(value);
        command += " " + std::to_string(lastColumn[row]);
    }
    return command;
}

// A 4 x 4 plane of 20 x 20 faces (vertices 0.2 apart) with zuNoise1 on it; its accessory
// transform is "transform1" (the plane's own is "plane").
class NoiseDeformer : public ::testing::Test {
protected:
    void SetUp() override {
        // Only pointSuite is loaded here; the graph test plugin is loaded by the tests that need
        // it.
        cacheTesting::usePlugins({POINTSUITE_PLUGIN}, {"frameStore"});
        mayahost::clearRecordedMessages();
        // 20 × 20 faces give 21 × 21 = 441 vertices from -2 to 2 on x and z.
        ASSERT_TRUE(run("polyPlane -w 4 -h 4 -sx 20 -sy 20 -n plane"));
        MString name;
        // The command returns the new node's name; every test relies on it being zuNoise1.
        ASSERT_TRUE(MGlobal::executeCommand("deformer -type zuNoise plane", name));
        ASSERT_EQ(std::string(name.asChar()), "zuNoise1");
        // planeShapeOrig keeps the undeformed points, the reference for every comparison.
        original = points("planeShapeOrig");
        ASSERT_EQ(original.size(), 441u);
    }
    void TearDown() override {
        // The scene is reset after each test, so the next SetUp starts without this plane.
        mayahost::Scene::current().reset();
        mayahost::clearRecordedMessages();
    }

    // Every vertex of the plane where it was, within 1e-6 on each axis.
    void expectPlaneUnmoved() const {
        const std::vector<MeshPoint> now = points("planeShape");
        ASSERT_EQ(now.size(), original.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].x, original[i].x, 1e-6) << "vertex " << i;
            EXPECT_NEAR(now[i].y, original[i].y, 1e-6) << "vertex " << i;
            EXPECT_NEAR(now[i].z, original[i].z, 1e-6) << "vertex " << i;
        }
    }

    std::vector<MeshPoint> original;
};

TEST_F(NoiseDeformer, TheCommandConnectsTheAccessoryTransformAndLocator) {
    // The command also creates a locator whose parent is the accessory transform.
    const mayahost::Node* locator = mayahost::Scene::current().findNode("zuNoiseLocatorShape1");
    ASSERT_TRUE(locator);
    ASSERT_TRUE(locator->parent);
    EXPECT_EQ(locator->parent->name, "transform1");
    // With every amplitude 0 the plane stays as it was.
    expectPlaneUnmoved();
    EXPECT_TRUE(errors().empty());
}

TEST_F(NoiseDeformer, PointsMoveAlongYThenXThenZByTheirAxesNoises) {
    ASSERT_TRUE(
        run("setAttr zuNoise1.oyNoiseAmp 0.5; setAttr zuNoise1.oxNoiseAmp 0.25; "
            "setAttr zuNoise1.ozNoiseAmp 0.125; setAttr zuNoise1.ozNoiseFreq 2"));
    const std::vector<MeshPoint> deformed = points("planeShape");
    // Checks every 37th vertex; y moves by noise at (x, z), then x by noise at the new y and z,
    // then z by noise at the new x and y.
    for (size_t i = 0; i < original.size(); i += 37) {
        double x = original[i].x, y = original[i].y, z = original[i].z;
        // The y noise: 4 octaves, frequency 1, amplitude 0.5, seed 1.
        y += directNoise(4, 1, 0.5f, 1, float(x), float(z));
        x += directNoise(4, 1, 0.25f, 0, float(y), float(z));
        z += directNoise(4, 2, 0.125f, 2, float(x), float(y));
        EXPECT_NEAR(deformed[i].x, x, 1e-5);
        EXPECT_NEAR(deformed[i].y, y, 1e-5);
        EXPECT_NEAR(deformed[i].z, z, 1e-5);
    }
    // Two vertices worked apart from the code, with the single-precision model of the noise that
    // the noise test's values come from: y, then x, then z moved by their axes' noises.
    struct Worked {
        size_t vertex;
        MeshPoint from, to;
    } worked[] = {
        {37, {1.2f, 0.0f, 1.8f}, {1.19482493f, -0.0435973294f, 1.78322101f}},
        {300, {-0.8f, 0.0f, -0.8f}, {-0.769665897f, -0.0676510707f, -0.79983145f}},
    };
    for (const Worked& w : worked) {
        SCOPED_TRACE(w.vertex);
        // Confirms that the vertex indices sit where the worked values assume.
        EXPECT_NEAR(original[w.vertex].x, w.from.x, 1e-6);
        EXPECT_NEAR(original[w.vertex].z, w.from.z, 1e-6);
        EXPECT_NEAR(deformed[w.vertex].x, w.to.x, 1e-6);
        EXPECT_NEAR(deformed[w.vertex].y, w.to.y, 1e-6);
        EXPECT_NEAR(deformed[w.vertex].z, w.to.z, 1e-6);
    }
}

TEST_F(NoiseDeformer, MovingTheAccessoryTransformMovesThePattern) {
    ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.5"));
    const std::vector<MeshPoint> before = points("planeShape");
    ASSERT_TRUE(run("setAttr transform1.translate 1 0 0"));  // five vertices along x
    const std::vector<MeshPoint> after = points("planeShape");
    int compared = 0;
    // Pairs vertex i with the vertex j one unit to its left in the same row; after the move, i
    // must show what j showed before. Only columns with x ≥ -1 have such a partner: 16 columns ×
    // 21 rows = 336 pairs.
    for (size_t i = 0; i < original.size(); ++i)
        for (size_t j = 0; j < original.size(); ++j) {
            // x is compared within 1e-4 because the plane's float coordinates and i.x - 1 can
            // differ slightly; z must match exactly within a row.
            if (std::fabs(original[j].x - (original[i].x - 1.0f)) > 1e-4 ||
                original[j].z != original[i].z)
                continue;
            EXPECT_NEAR(after[i].y, before[j].y, 1e-5);
            ++compared;
        }
    EXPECT_EQ(compared, 21 * 16);
    // Scaling it scales the pattern: displacements double with the space.
    ASSERT_TRUE(run("setAttr transform1.translate 0 0 0; setAttr transform1.scale 2 2 2"));
    const std::vector<MeshPoint> scaled = points("planeShape");
    for (size_t i = 0; i < original.size(); i += 23) {
        // Under scale 2 a point enters the space at half its coordinates and its displacement
        // comes back doubled; the plane's y starts at 0, so y is the scaled noise alone.
        const float expected = 2 * directNoise(4, 1, 0.5f, 1, original[i].x / 2, original[i].z / 2);
        EXPECT_NEAR(scaled[i].y, expected, 1e-5);
    }
}

// Only the first three columns of deformSpace make the space, into it and back: whatever the
// last column, no amplitude leaves the shape as it was and noise moves it as the affine part does.
TEST_F(NoiseDeformer, TheSpaceIsTheMatrixsAffinePartWhateverItsLastColumn) {
    // Disconnected so that deformSpace can be set directly.
    ASSERT_TRUE(run("disconnectAttr transform1.matrix zuNoise1.deformSpace"));
    // An all-zero last column makes the full 4 × 4 matrix singular, but the affine part stays
    // invertible.
    const std::array<double, 4> lastColumns[] = {{0.3, -0.2, 0.1, 2}, {0, 0, 0, 0}};
    for (const auto& lastColumn : lastColumns) {
        SCOPED_TRACE(setSpaceWithLastColumn(lastColumn));
        ASSERT_TRUE(run(setSpaceWithLastColumn(lastColumn)));
        // With every amplitude still 0, both matrices leave the plane as it was.
        expectPlaneUnmoved();
    }
    EXPECT_TRUE(errors().empty());

    ASSERT_TRUE(
        run("setAttr zuNoise1.oyNoiseAmp 0.5; setAttr zuNoise1.oxNoiseAmp 0.25; "
            "setAttr zuNoise1.ozNoiseAmp 0.125; " +
            setSpaceWithLastColumn({0, 0, 0, 1})));
    // The reference result, from the ordinary last column (0, 0, 0, 1).
    const std::vector<MeshPoint> affine = points("planeShape");
    ASSERT_EQ(affine.size(), original.size());
    size_t moved = 0;
    for (size_t i = 0; i < affine.size(); ++i) moved += affine[i].y != original[i].y ? 1 : 0;
    // More than half the vertices must move, so that the equal results below cannot come from a
    // plane that noise left unmoved.
    EXPECT_GT(moved, affine.size() / 2);
    for (const auto& lastColumn : lastColumns) {
        SCOPED_TRACE(setSpaceWithLastColumn(lastColumn));
        ASSERT_TRUE(run(setSpaceWithLastColumn(lastColumn)));
        const std::vector<MeshPoint> deformed = points("planeShape");
        ASSERT_EQ(deformed.size(), affine.size());
        for (size_t i = 0; i < deformed.size(); ++i) {
            // Exact equality: the last column must not change the result at all.
            EXPECT_EQ(deformed[i].x, affine[i].x);
            EXPECT_EQ(deformed[i].y, affine[i].y);
            EXPECT_EQ(deformed[i].z, affine[i].z);
        }
    }
}

TEST_F(NoiseDeformer, ASingularSpaceLeavesTheGeometryWithAMessage) {
    // A zero x scale makes the accessory transform's matrix, and so deformSpace, singular.
    ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.5; setAttr transform1.scale 0 1 1"));
    const std::vector<MeshPoint> deformed = points("planeShape");
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(deformed[i].y, original[i].y);
    EXPECT_EQ(
        errors(),
        std::vector<std::string>{
            "zuNoise1.deformSpace: the matrix has no inverse; the geometry is left as it is"});
}

TEST_F(NoiseDeformer, BadValuesThroughConnectionsFailWithThePlugsNameAndKeepTheShape) {
    // Provides testAdder, whose sum drives the attributes through connections.
    ASSERT_TRUE(mayahost::loadPlugin(std::string(TEST_PLUGIN_DIR) + "/graphTestPlugin.so"));
    ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.5"));
    const std::vector<MeshPoint> before = points("planeShape");
    // Going by the expected messages, two weights of 1e308 make the sum inf, and with gain 0 it
    // becomes nan.
    const std::string huge = "setAttr \"adder.w[0]\" 1e308; setAttr \"adder.w[1]\" 1e308";
    struct Case {
        const char* attribute;
        std::string sum;
        const char* message;
    } cases[] = {
        {"oyNoiseFreq", huge + "; setAttr adder.gain 0",
         "zuNoise1.oyNoiseFreq: must be finite, not nan"},
        {"oxNoiseAmp", huge, "zuNoise1.oxNoiseAmp: must be finite, not inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        mayahost::clearRecordedMessages();
        ASSERT_TRUE(run("createNode testAdder -n adder; " + c.sum +
                        "; connectAttr adder.sum zuNoise1." + c.attribute));
        const std::vector<MeshPoint> after = points("planeShape");
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].y, before[i].y);
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().front(), c.message);
        // Deletes the adder and restores the attribute (frequency 1, amplitude 0), so the next
        // case starts from the plane as it was.
        ASSERT_TRUE(run("delete adder; setAttr zuNoise1." + std::string(c.attribute) + " " +
                        (std::string(c.attribute) == "oyNoiseFreq" ? "1" : "0")));
    }
    // Huge amplitudes and frequencies and an octave count beyond the limits are taken as they
    // come (octaves within 1 to 10): the shape either deforms to finite points or stays.
    mayahost::clearRecordedMessages();
    // A frequency of 1e6 and an octave count of 100 arrive through connections; no error is
    // required, only finite points.
    ASSERT_TRUE(
        run("createNode testAdder -n adder; setAttr \"adder.w[0]\" 1e6; connectAttr adder.sum "
            "zuNoise1.oyNoiseFreq; "
            "createNode testAdder -n octaves; setAttr \"octaves.w[0]\" 100; connectAttr "
            "octaves.sum zuNoise1.oyNoiseOctaves"));
    for (const MeshPoint& p : points("planeShape")) EXPECT_TRUE(std::isfinite(p.y));
}

#if defined(GPU_BACKEND_CPU)
TEST_F(NoiseDeformer, AShapeBeyondTheMemoryBudgetKeepsItsPoints) {
    ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.5"));
    const std::vector<MeshPoint> before = points("planeShape");
    mayahost::clearRecordedMessages();
    {
        // A zero memory budget for this scope; the edit inside must fail with the memory message
        // and keep the points, and leaving the scope lifts the budget.
        sceneTesting::MemoryBudget none(0);
        ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.8"));
        const std::vector<MeshPoint> kept = points("planeShape");
        ASSERT_EQ(kept.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(kept[i].y, before[i].y);
        EXPECT_EQ(errors(), std::vector<std::string>{"zuNoise: Not enough memory on GPU"});
    }
    ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.9"));
    const std::vector<MeshPoint> deformed = points("planeShape");
    size_t moved = 0;
    for (size_t i = 0; i < before.size(); ++i) moved += deformed[i].y != before[i].y ? 1 : 0;
    EXPECT_GT(moved, before.size() / 2) << "within the machine's memory again";
}
#endif

TEST_F(NoiseDeformer, CurvesFollowTheLocatorsLengthAndCountWithinTheirLimits) {
    ASSERT_TRUE(run("setAttr zuNoise1.oyNoiseAmp 0.5; setAttr zuNoise1.ozNoiseAmp 0.3"));
    MVectorArray x = curve("zuNoise1.oxVisualisationPoints");
    // 30 is the locator's default count.
    ASSERT_EQ(x.length(), 30u);  // the locator's default count
    for (unsigned i = 0; i < x.length(); ++i) {
        // Sample s = i/30: the curve's x is s, its y the y-axis noise at (s, 0), and its z the
        // z-axis noise at (s, y).
        const float s = float(i) * (1.0f / 30.0f);
        const float a = directNoise(4, 1, 0.5f, 1, s, 0);
        EXPECT_FLOAT_EQ(float(x[i].x), s);
        EXPECT_FLOAT_EQ(float(x[i].y), a);
        EXPECT_FLOAT_EQ(float(x[i].z), directNoise(4, 1, 0.3f, 2, s, a));
    }
    ASSERT_TRUE(
        run("setAttr zuNoiseLocatorShape1.oxCrvPtsCountIn 50; setAttr "
            "zuNoiseLocatorShape1.oxCrvLenIn 0"));
    x = curve("zuNoise1.oxVisualisationPoints");
    ASSERT_EQ(x.length(), 50u);
    // Length 0 collapses every sample to x = 0 while the count still gives 50 points.
    for (unsigned i = 0; i < x.length(); ++i) EXPECT_EQ(x[i].x, 0.0);
    // Counts through a connection, past the attribute's limits.
    ASSERT_TRUE(mayahost::loadPlugin(std::string(TEST_PLUGIN_DIR) + "/graphTestPlugin.so"));
    struct Case {
        double weight;
        unsigned points;
    } cases[] = {{-3.5, 5}, {-1000, 5}, {996.5, 500}, {1e9, 500}};
    ASSERT_TRUE(
        run("createNode testAdder -n adder; connectAttr -f adder.sum zuNoise1.oyPointsCount"));
    for (const Case& c : cases) {
        ASSERT_TRUE(run("setAttr \"adder.w[0]\" " + std::to_string(c.weight)));
        EXPECT_EQ(curve("zuNoise1.oyVisualisationPoints").length(), c.points) << c.weight;
    }
}

// x gets y's amplitude and seed, so both axes use the same noise field.
TEST_F(NoiseDeformer, AxesWithEqualSettingsShareTheirNoiseField) {
    ASSERT_TRUE(
        run("setAttr zuNoise1.oxNoiseAmp 0.5; setAttr zuNoise1.oyNoiseAmp 0.5; setAttr "
            "zuNoise1.oxNoiseSeed 1; "
            "setAttr zuNoiseLocatorShape1.oyCrvLenIn 3"));
    // The x curve's y is Ny(s, 0) and the y curve's x is Nx(s, 0).
    const MVectorArray x = curve("zuNoise1.oxVisualisationPoints");
    // Lengthening the x curve to 3 matches the y curve, so both sample at the same positions.
    ASSERT_TRUE(run("setAttr zuNoiseLocatorShape1.oxCrvLenIn 3"));
    const MVectorArray xLong = curve("zuNoise1.oxVisualisationPoints"),
                       y = curve("zuNoise1.oyVisualisationPoints");
    ASSERT_EQ(xLong.length(), y.length());
    // The x curve's y and the y curve's x are equal when the two fields are the same.
    for (unsigned i = 0; i < y.length(); ++i) EXPECT_EQ(xLong[i].y, y[i].x);
    // At the default length the samples fall elsewhere, so that value differs; this shows the
    // length really changes the curve.
    EXPECT_NE(x[5].y, xLong[5].y);
}

}  // namespace
