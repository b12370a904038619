// zuPointsRotation through the host: frames worked out by hand for the channels R, G and B on a
// flat triangle, the fallback directions, incoming channels, inColor and layers with the masked
// output, the edge measures at two scales, the random part, and the inputs it refuses.
#include <cmath>
#include <limits>

#include "attributeTesting.h"

namespace {

using namespace attributeTesting;

// The triangle (0, 0, 0), (1, 0, 0), (0, 0, -1) faces +y. Its point at (u, v) = (0.25, 0.25) is
// (0.25, 0, -0.25); a target at (5, 3, -0.25) projects onto the plane straight along +x.
const MVector kPoint(0.25, 0, -0.25);

// Builds one point at kPoint on triangle 0 with uv (0.25, 0.25); the normal defaults to +y and is
// overridden for the fallback and refusal tests.
PointSet onePoint(const MVector& normal = MVector(0, 1, 0)) {
    return PointSet{{{"position", {kPoint}}, {"uv", {{0.25, 0.25, 0}}}, {"normal", {normal}}}, {{"triID", {0}}, {"pointID", {0}}}, {}, {}};
}

// Every test starts with node "rot" aimed at (5, 3, -0.25) and fed onePoint(), with no inMesh
// until a test sets one.
class RotationTest : public AttributeNodeTest {
protected:
    void SetUp() override {
        AttributeNodeTest::SetUp();
        ASSERT_TRUE(run("createNode zuPointsRotation -n rot; setAttr rot.target 5 3 -0.25"));
        setPoints("rot.inPoints", onePoint());
    }
    // Passing status lets refusal tests see that evaluation failed; other callers ignore it.
    PointSet out(MStatus* status = nullptr) { return evaluate("rot.outPoints", status); }
    // The test expects exactly one point whose aimDirection and aimWorldUp match within 1e-6, with
    // rotationType 1.
    void expectFrame(const MVector& aim, const MVector& up, const std::string& what) {
        PointSet o = out();
        ASSERT_EQ(o.vectors["aimDirection"].size(), 1u) << what;
        expectNear(o.vectors["aimDirection"][0], aim, 1e-6, what + ": aim");
        expectNear(o.vectors["aimWorldUp"][0], up, 1e-6, what + ": up");
        EXPECT_EQ(o.ints["rotationType"], Ints{1}) << what;
    }
};

struct FrameCase {
    const char* settings;
    MVector aim, up, rgb;
};

// R tilts the aim from the normal (0) to dir (1), so 0.5 gives (0.5, 0.5, 0) and -1 gives -dir; G
// turns dir about n, so 90 degrees takes aim (1, 0, 0) to (0, 0, -1) and up to (-1, 0, 0); B rolls
// up about the aim, so 90 takes it to (0, 1, 0). Full turns of 360 or 720 leave the frame as it
// was.
TEST_F(RotationTest, TheChannelsTiltTurnAndRollTheFrame) {
    // n = (0, 1, 0) and dir = (1, 0, 0): up starts at n x dir = (0, 0, -1).
    const FrameCase cases[] = {
        {"setAttr rot.offsetR 1", {1, 0, 0}, {0, 0, -1}, {1, 0, 0}},
        {"setAttr rot.offsetR 0", {0, 1, 0}, {0, 0, -1}, {0, 0, 0}},
        {"setAttr rot.offsetR -1", {-1, 0, 0}, {0, 0, -1}, {-1, 0, 0}},
        {"setAttr rot.offsetR 0.5", {0.5, 0.5, 0}, {0, 0, -1}, {0.5, 0, 0}},
        {"setAttr rot.offsetR 1; setAttr rot.offsetG 90", {0, 0, -1}, {-1, 0, 0}, {1, 0.25, 0}},
        {"setAttr rot.offsetR 1; setAttr rot.offsetB 90", {1, 0, 0}, {0, 1, 0}, {1, 0, 0.25}},
        {"setAttr rot.offsetR 1; setAttr rot.offsetG 360", {1, 0, 0}, {0, 0, -1}, {1, 1, 0}},
        {"setAttr rot.offsetR 1; setAttr rot.offsetG 720; setAttr rot.offsetB -360", {1, 0, 0}, {0, 0, -1}, {1, 2, -1}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.settings);
        // Settings persist between cases in the same scene, so G and B are reset before each
        // case's own settings.
        ASSERT_TRUE(run("setAttr rot.offsetG 0; setAttr rot.offsetB 0; " + std::string(c.settings)));
        expectFrame(c.aim, c.up, c.settings);
        // rotationRGB reports G and B in turns, degrees divided by 360: 90 gives 0.25 and -360
        // gives -1.
        expectNear(out().vectors["rotationRGB"][0], c.rgb, 1e-6, "rotationRGB");
    }
}

TEST_F(RotationTest, ATargetOnThePointOrAZeroNormalStillGivesAFiniteFrame) {
    // A target straight above kPoint projects onto the point itself and gives no direction; the
    // expected aim is n x (-1, 0, 0) = (0, 0, 1), and up is n x aim = (1, 0, 0).
    ASSERT_TRUE(run("setAttr rot.offsetR 1; setAttr rot.target 0.25 7 -0.25"));
    expectFrame({0, 0, 1}, {1, 0, 0}, "target above the point: n x (-1, 0, 0)");
    setPoints("rot.inPoints", onePoint(MVector(2, 0, 0)));
    // With n along x, n x (-1, 0, 0) is zero, so the expected aim is n x (0, 1, 0) normalised, (0,
    // 0, 1), and up is n x aim = (0, -2, 0), as long as n.
    ASSERT_TRUE(run("setAttr rot.target 3 0 -0.25"));  // along the normal: projects onto the point
    expectFrame({0, 0, 1}, {0, -2, 0}, "normal along x: n x (0, 1, 0)");
    setPoints("rot.inPoints", onePoint(MVector(0, 0, 0)));
    ASSERT_TRUE(run("setAttr rot.target 5 3 -0.25"));
    // The zero normal must give the same frame as the default +y normal.
    expectFrame({1, 0, 0}, {0, 0, -1}, "a normal without length is taken as (0, 1, 0)");
}

TEST_F(RotationTest, ANormalOfAnyLengthProjectsTheTargetOntoTheTangentPlane) {
    setPoints("rot.inPoints", onePoint(MVector(0, 3, 0)));
    ASSERT_TRUE(run("setAttr rot.offsetR 1"));
    // The aim is the unit target direction; up = n x dir is as long as n.
    expectFrame({1, 0, 0}, {0, 0, -3}, "normal of length 3");
}

TEST_F(RotationTest, IncomingChannelsAndInColorStartTheChannels) {
    PointSet in = onePoint();
    // With offsets at zero, the incoming channels set the frame alone: G 0.25 turns dir to (0, 0,
    // -1), R 0.5 tilts halfway between it and n, giving aim (0, 0.5, -0.5) and up n x (0, 0, -1) =
    // (-1, 0, 0).
    in.vectors["rotationRGB"] = {{0.5, 0.25, 0}};
    setPoints("rot.inPoints", in);
    expectFrame({0, 0.5, -0.5}, {-1, 0, 0}, "R 0.5, G a quarter turn");

    // inColor has one entry for the one point, so it is used; at the default factor the channels
    // become the colour.
    setVectorArray("rot.inColor", {{1, 0.5, 0.5}});
    expectNear(out().vectors["rotationRGB"][0], {1, 0.5, 0.5}, 1e-6, "inColor replaces at factor 1");
    ASSERT_TRUE(run("setAttr rot.addColorMode 1; setAttr rot.inColorFactor 0.5"));
    // Adding factor (2 c - 1) to the incoming channels: R 0.5 + 0.5 (2 - 1) = 1, G 0.25 + 0.5 (1 -
    // 1) = 0.25, B 0.
    expectNear(out().vectors["rotationRGB"][0], {0.5 + 0.5, 0.25, 0}, 1e-6, "adds factor (2 c - 1)");
    // Two entries for one point: inColor is skipped and the incoming channels pass unchanged.
    setVectorArray("rot.inColor", {{1, 0.5, 0.5}, {1, 1, 1}});
    expectNear(out().vectors["rotationRGB"][0], {0.5, 0.25, 0}, 1e-6, "inColor of another length is ignored");

    // Two rotationRGB entries for one point: the incoming channels are dropped with one error, so
    // the channels start from zero.
    in.vectors["rotationRGB"] = {{0.5, 0.25, 0}, {0, 0, 0}};
    setPoints("rot.inPoints", in);
    mayahost::clearRecordedMessages();
    expectNear(out().vectors["rotationRGB"][0], {0, 0, 0}, 1e-6, "a rotationRGB of another length is left out");
    EXPECT_EQ(errorsShown(), std::vector<std::string>{
                                 "zuPointsRotation: rotationRGB array size differs from point array size, omitting rgb rotation"});
}

// Three points inside the triangle: at (u, v) = (0.5, 0), (0, 0.5) and (0.2, 0).
PointSet threePoints() {
    // Positions come from uv as (u, 0, -v), the same mapping that puts (0.25, 0.25) at kPoint.
    PointSet set;
    set.vectors["uv"] = {{0.5, 0, 0}, {0, 0.5, 0}, {0.2, 0, 0}};
    for (const MVector& uv : set.vectors["uv"]) set.vectors["position"].push_back(MVector(uv.x, 0, -uv.y));
    set.vectors["normal"] = Vectors(3, MVector(0, 1, 0));
    set.ints["triID"] = {0, 0, 0};
    set.ints["pointID"] = {0, 1, 2};
    return set;
}

// Mask alpha interpolates to v, so only point 1 (v = 0.5) has alpha above zero; layer 0 is
// additive (type 1), layer 1 blends (type 0).
TEST_F(RotationTest, AnActiveAdditiveLayerDropsThePointsWhereItsAlphaIsZero) {
    setMesh(shapes::triangle(), "rot.inMesh");
    // Layer 0: alpha only at the third corner, so the interpolated alpha is v. Layer 1: opaque.
    addColorSet("mask", {{0.5, 0, 0, 0}, {0.5, 0, 0, 0}, {0.5, 0, 0, 1}});
    addColorSet("full", {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    setPoints("rot.inPoints", threePoints());
    ASSERT_TRUE(run("setAttr rot.vertexColor[0].vertexColorType 1; setAttr rot.vertexColor[1].vertexColorType 0"));
    const struct {
        int activeLayer;
        Ints kept;
    } cases[] = {{0, {1}}, {-1, {0, 1, 2}}, {1, {0, 1, 2}}, {5, {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activeLayer);
        if (c.activeLayer > 1) {
            connectValue("rot.activeLayer", c.activeLayer);  // past the layers: all of them
        } else {
            ASSERT_TRUE(run("setAttr rot.activeLayer " + std::to_string(c.activeLayer)));
        }
        // Every per-point output array must shrink together with the dropped points, not only
        // pointID.
        const PointSet o = out();
        EXPECT_EQ(o.ints.at("pointID"), c.kept);
        EXPECT_EQ(o.ints.at("rotationType"), Ints(c.kept.size(), 1));
        EXPECT_EQ(o.vectors.at("aimDirection").size(), c.kept.size());
        EXPECT_EQ(o.vectors.at("position").size(), c.kept.size());
    }
    // Layer 0 is now a blend layer; made active again, its zero alpha no longer removes points.
    ASSERT_TRUE(run("setAttr rot.vertexColor[0].vertexColorType 0"));
    connectValue("rot.activeLayer", 0);
    EXPECT_EQ(out().ints.at("pointID"), (Ints{0, 1, 2})) << "a blend layer never drops points";
}

TEST_F(RotationTest, AnActiveLayerOutsideTheLayersMeansEveryLayer) {
    setMesh(shapes::triangle(), "rot.inMesh");
    // Each layer blends half way to its colour: red alone gives R 0.5, green alone G 0.5, and the
    // two in turn (0.25, 0.5, 0).
    addColorSet("red", {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    addColorSet("green", {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}});
    ASSERT_TRUE(
        run("setAttr rot.vertexColor[0].vertexColorWeight 0.5; "
            "setAttr rot.vertexColor[1].vertexColorWeight 0.5"));
    // The default activeLayer is -1, so both layers apply in order.
    EXPECT_EQ(plugOf("rot.activeLayer").asInt(), -1);
    // From zero channels, red at half weight gives R 0.5; green at half weight then halves R to
    // 0.25 and takes G to 0.5.
    expectNear(out().vectors["rotationRGB"][0], {0.25, 0.5, 0}, 1e-6, "activeLayer by default");
    const struct {
        int activeLayer;
        MVector rgb;
    } cases[] = {{0, {0.5, 0, 0}},    {1, {0, 0.5, 0}},    {-1, {0.25, 0.5, 0}},
                 {2, {0.25, 0.5, 0}}, {9, {0.25, 0.5, 0}}, {-3, {0.25, 0.5, 0}}};
    for (const auto& c : cases) {
        connectValue("rot.activeLayer", c.activeLayer);  // so that -3 passes the minimum
        expectNear(out().vectors["rotationRGB"][0], c.rgb, 1e-6,
                   "activeLayer " + std::to_string(c.activeLayer));
    }
}

// Channels start at zero; blending at alpha 1 times weight 0.5 gives 0.5 (1, 0.5, 0) = (0.5, 0.25,
// 0).
TEST_F(RotationTest, LayersBlendOrAddTheirInterpolatedColour) {
    setMesh(shapes::triangle(), "rot.inMesh");
    addColorSet("paint", {{1, 0.5, 0, 1}, {1, 0.5, 0, 1}, {1, 0.5, 0, 1}});
    ASSERT_TRUE(run("setAttr rot.vertexColor[0].vertexColorWeight 0.5"));
    expectNear(out().vectors["rotationRGB"][0], {0.5, 0.25, 0}, 1e-6, "blend by alpha times weight");
    ASSERT_TRUE(run("setAttr rot.vertexColor[0].vertexColorType 1"));
    // Additive: 0.5 (2 (1, 0.5, 0) - 1) = (0.5, 0, -0.5).
    expectNear(out().vectors["rotationRGB"][0], {0.5, 0, -0.5}, 1e-6, "add alpha weight (2 c - 1)");
}

// Along +x from (0.25, 0, -0.25), the second edge is hit at parameter 0.25 and distance 0.5, and
// the third edge's line at parameter 0.75 and distance -0.25; the parallel first edge is expected
// to report parameter 100 and distance (100 - 0.25) times scale.
TEST_F(RotationTest, EdgeMeasuresFollowTheAimAtAnyScale) {
    // Edges first-second, second-third, third-first; the aim along +x crosses the second one
    // half a unit ahead and the line of the third a quarter behind; the first is parallel.
    for (const double scale : {1.0, 0.005}) {
        SCOPED_TRACE(scale);
        // Each scale runs in its own scene, built here and torn down at the end of the round.
        SetUp();
        const float s = static_cast<float>(scale);
        setMesh(shapes::triangle({0, 0, 0}, {s, 0, 0}, {0, 0, -s}), "rot.inMesh");
        PointSet in = onePoint();
        // The point scales with the triangle so it keeps uv (0.25, 0.25) and the same edge
        // parameters.
        in.vectors["position"] = {scale * kPoint};
        setPoints("rot.inPoints", in);
        ASSERT_TRUE(run("setAttr rot.localAimDirection 1; setAttr rot.offsetR 1; setAttr rot.target 5 3 " +
                        std::to_string(-0.25 * scale)));
        const PointSet o = out();
        expectNear(o.vectors.at("intersection")[0], {100, 0.25, 0.75}, 1e-5, "edge parameters");
        expectNear(o.vectors.at("distanceToEdge")[0], {100 * scale - 0.25 * scale, 0.5 * scale, -0.25 * scale}, 1e-5,
                   "distances");
        TearDown();
    }
}

TEST_F(RotationTest, TheRandomPartStaysWithinItsRangeAndRepeatsForASeed) {
    PointSet many;
    // 3000 identical points, so any spread between them comes from the random part alone.
    for (int i = 0; i < 3000; ++i) {
        many.vectors["position"].push_back(kPoint);
        many.vectors["uv"].push_back(MVector(0.25, 0.25, 0));
        many.vectors["normal"].push_back(MVector(0, 1, 0));
        many.ints["triID"].push_back(0);
    }
    setPoints("rot.inPoints", many);
    // randomR 0.5 bounds R to plus or minus 0.5 and randomAmplitudeG bounds G to 0.25; B has no
    // random part and must stay exactly 0.
    ASSERT_TRUE(run("setAttr rot.randomR 0.5; setAttr rot.randomAmplitudeG 0.25; setAttr rot.maxRandSpeedG 2;"
                    "setAttr rot.randTimeG 10; setAttr rot.seed 3"));
    const PointSet first = out();
    double meanR = 0;
    for (const MVector& rgb : first.vectors.at("rotationRGB")) {
        EXPECT_LE(std::fabs(rgb.x), 0.5);
        EXPECT_LE(std::fabs(rgb.y), 0.25 + 1e-6);
        EXPECT_EQ(rgb.z, 0);
        meanR += rgb.x / 3000;
    }
    // The mean of 3000 draws within 0.03 of zero shows the jitter is centred, not one-sided.
    EXPECT_NEAR(meanR, 0, 0.03) << "a jitter within plus and minus randomR";
    // Evaluating again with the same seed must repeat the same aim.
    EXPECT_EQ(out().vectors.at("aimDirection"), first.vectors.at("aimDirection"));
    ASSERT_TRUE(run("setAttr rot.seed 4"));
    // Another seed must change the channels.
    EXPECT_NE(out().vectors.at("rotationRGB"), first.vectors.at("rotationRGB"));
}

TEST_F(RotationTest, AnEmptySetSucceeds) {
    setMesh(shapes::triangle(), "rot.inMesh");
    addColorSet("paint", {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    ASSERT_TRUE(run("setAttr rot.localAimDirection 1; setAttr rot.randomR 1"));
    // Empty arrays while mesh, colour layer, localAimDirection and randomR are all active, so each
    // of those paths runs with zero points.
    setPoints("rot.inPoints", PointSet{{{"position", {}}, {"uv", {}}, {"normal", {}}}, {{"triID", {}}}, {}, {}});
    const PointSet o = out();
    EXPECT_TRUE(o.vectors.at("aimDirection").empty());
    EXPECT_TRUE(o.vectors.at("distanceToEdge").empty());
    EXPECT_TRUE(errorsShown().empty());
}

TEST_F(RotationTest, RefusedInputsFailAndLeaveTheOutputAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1e39 is finite as a double but beyond the float range.
    PointSet noNormal = onePoint(), shortUv = onePoint(), farTriangle = onePoint(), hugeNormal = onePoint({1e39, 0, 0});
    noNormal.vectors.erase("normal");
    shortUv.vectors["uv"].clear();
    farTriangle.ints["triID"] = {1};
    const struct {
        const char* name;
        PointSet set;
        const char* plug;
        double value;
        std::string error;
    } refusals[] = {
        {"no normal", noNormal, nullptr, 0, "rot.inPoints: Points normal missing"},
        {"short uv", shortUv, nullptr, 0, "rot.inPoints: 'uv' has 0 entries, 'position' 1"},
        {"triID outside the mesh", farTriangle, nullptr, 0, "rot.inPoints: 'triID' 1 of point 0 is not one of the 1 triangles of inMesh"},
        {"normal beyond floats", hugeNormal, nullptr, 0, "rot.inPoints: 'normal': entry 0 is not a finite float"},
        {"NaN offsetG", onePoint(), "rot.offsetG", nan, "rot.offsetG: must be finite, not nan"},
        {"infinite target", onePoint(), "rot.targetY", 1e39, "rot.targetY: must be finite, not inf"},
        {"NaN weight", onePoint(), "rot.vertexColor[0].vertexColorWeight", nan, "rot.vertexColor[0].vertexColorWeight: must be finite, not nan"},
        {"random time times speed", onePoint(), "rot.randTimeB", 1e30, "rot.randTimeB: times the random speeds it goes beyond the float range"},
        {"negative seed", onePoint(), "rot.seed", -3, "rot.seed: must be 0 or more, not -3"},
    };
    // Each refusal gets a fresh scene with a mesh, a colour layer and a random B, computes a good
    // output, then applies the bad input and expects exactly one error and an unchanged
    // aimDirection.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        SetUp();
        setMesh(shapes::triangle(), "rot.inMesh");
        addColorSet("paint", {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
        // maxRandSpeedB 1e10 makes the refused randTimeB of 1e30 reach 1e40, past the float
        // maximum of about 3.4e38.
        ASSERT_TRUE(run("setAttr rot.vertexColor[0].vertexColorWeight 1; setAttr rot.randomB 1; setAttr rot.maxRandSpeedB 1e10"));
        const PointSet good = out();
        setPoints("rot.inPoints", r.set);
        if (r.plug) connectValue(r.plug, r.value);
        mayahost::clearRecordedMessages();
        MStatus status;
        const PointSet kept = out(&status);
        EXPECT_FALSE(status);
        EXPECT_EQ(errorsShown(), std::vector<std::string>{r.error});
        EXPECT_EQ(kept.vectors.at("aimDirection"), good.vectors.at("aimDirection"));
        TearDown();
    }
    // localAimDirection needs inMesh, so a node without a mesh must refuse.
    ASSERT_TRUE(run("createNode zuPointsRotation -n bare; setAttr bare.localAimDirection 1"));
    setPoints("bare.inPoints", onePoint());
    MStatus status;
    evaluate("bare.outPoints", &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(errorsShown(), std::vector<std::string>{"bare.inMesh: missing inMesh, can not compute localAimDirection"});
}

}  // namespace
