// zuPointsNormal through the host: each point gets its triangle's face normal, worked out by
// hand on a cube; new normals for a new mesh, the pass-through, degenerate triangles, an empty
// set, and the inputs it refuses.
#include "attributeTesting.h"

namespace {

using namespace attributeTesting;

// Each test gets a new host scene from the base SetUp with one zuPointsNormal node named
// "normals"; the tests then feed its inMesh and inPoints and read outPoints.
class NormalTest : public AttributeNodeTest {
protected:
    void SetUp() override {
        AttributeNodeTest::SetUp();
        // ASSERT inside SetUp stops the test at once if the node can't be created, so no test body
        // runs against a missing node.
        ASSERT_TRUE(run("createNode zuPointsNormal -n normals"));
    }
};

TEST_F(NormalTest, EachPointGetsTheFlatNormalOfItsTriangle) {
    setMesh(shapes::cube(2), "normals.inMesh");
    // Two triangles per face, faces in order +Z, +Y, -Z, -Y, +X, -X.
    const Vectors faceNormals = {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    PointSet in;
    // The points walk the triangles backwards, 11 down to 0, so point i sits on triangle 11 - i
    // and expects faceNormals[(11 - i) / 2]; for example, point 0 is on triangle 11, the second
    // triangle of face 5 (-X).
    for (int t = 11; t >= 0; --t) {
        in.ints["triID"].push_back(t);
        in.vectors["uv"].push_back(MVector(0.1 * (t % 3), 0.2, 0));  // not read
    }
    // Incoming normals of (9, 9, 9) must be replaced by the face normals, not kept or mixed in.
    in.vectors["normal"] = Vectors(12, MVector(9, 9, 9));
    // pointID is not used to pick a triangle; it must pass through unchanged, like uv.
    in.ints["pointID"] = Ints(12, 4);
    setPoints("normals.inPoints", in);
    const PointSet out = evaluate("normals.outPoints");
    ASSERT_EQ(out.vectors.at("normal").size(), 12u);
    for (int i = 0; i < 12; ++i)
        expectNear(out.vectors.at("normal")[i], faceNormals[(11 - i) / 2], 1e-6, "point " + std::to_string(i));
    EXPECT_EQ(out.vectors.at("uv"), in.vectors.at("uv"));
    EXPECT_EQ(out.ints.at("pointID"), in.ints.at("pointID"));
    EXPECT_EQ(out.order.front(), "normal");
}

TEST_F(NormalTest, ATriangleOfAnyFiniteSizeGetsAUnitNormal) {
    // The triangle (0, 0, 0), (s, 0, 0), (0, 0, -s) faces +y at every scale s.
    for (const float s : {1e-6f, 1.0f, 1e19f, 1e20f, 3e38f}) {
        SCOPED_TRACE(s);
        setMesh(shapes::triangle({0, 0, 0}, {s, 0, 0}, {0, 0, -s}), "normals.inMesh");
        setPoints("normals.inPoints", PointSet{{}, {{"triID", {0}}}, {}, {}});
        MStatus status;
        const PointSet out = evaluate("normals.outPoints", &status);
        ASSERT_TRUE(status) << (errorsShown().empty() ? "" : errorsShown()[0]);
        expectNear(out.vectors.at("normal")[0], {0, 1, 0}, 1e-6, "normal");
        // The shape is deleted each round so the next scale starts from a new mesh.
        ASSERT_TRUE(run("delete shape"));
    }
}

TEST_F(NormalTest, ANewMeshGivesNewNormals) {
    setMesh(shapes::triangle(), "normals.inMesh");
    setPoints("normals.inPoints", PointSet{{}, {{"triID", {0}}}, {}, {}});
    expectNear(evaluate("normals.outPoints").vectors.at("normal").at(0), {0, 1, 0}, 1e-6,
               "first mesh");
    // Swapping the last two corners reverses the winding, so the normal flips from +y to -y; the
    // node must recompute instead of keeping the first mesh's result.
    setMesh(shapes::triangle({0, 0, 0}, {0, 0, -1}, {1, 0, 0}));  // the other way round
    expectNear(evaluate("normals.outPoints").vectors.at("normal").at(0), {0, -1, 0}, 1e-6,
               "new mesh");
}

TEST_F(NormalTest, ADegenerateTriangleGivesAZeroNormalAndAnEmptySetSucceeds) {
    // Three collinear corners give a zero cross product; both points expect (0, 0, 0), not a
    // normalised NaN.
    setMesh(shapes::triangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), "normals.inMesh");
    setPoints("normals.inPoints", PointSet{{}, {{"triID", {0, 0}}}, {}, {}});
    EXPECT_EQ(evaluate("normals.outPoints").vectors.at("normal"), (Vectors{{0, 0, 0}, {0, 0, 0}}));

    setMesh(shapes::Shape{}, "", "shape");  // no triangles, no points
    setPoints("normals.inPoints", PointSet{{}, {{"triID", {}}}, {}, {}});
    EXPECT_TRUE(evaluate("normals.outPoints").vectors.at("normal").empty());
    EXPECT_TRUE(errorsShown().empty());
}

TEST_F(NormalTest, RefusedInputsFailAndLeaveTheOutputAsItWas) {
    setMesh(shapes::quad(), "normals.inMesh");  // two triangles
    // Each refusal gives a triID array, or none at all, and the single error message expected for
    // it.
    const struct {
        Ints triID;
        bool hasTriID;
        std::string error;
    } refusals[] = {
        {{0, 2}, true, "zuPointsNormal: sample triId out of range, probably wrong inMesh input"},
        {{-1, 0}, true, "zuPointsNormal: sample triId out of range, probably wrong inMesh input"},
        {{}, false, "normals.inPoints: Input array does not contain sample-triangle ID information"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.error);
        // A valid set whose only triID is 1 is evaluated first, so the output holds a known result
        // that the failed evaluation must leave in place.
        setPoints("normals.inPoints", PointSet{{}, {{"triID", {1}}}, {}, {}});
        evaluate("normals.outPoints");
        // Clearing here makes errorsShown hold only the refusal's message, not anything from the
        // good evaluation.
        mayahost::clearRecordedMessages();
        PointSet bad;
        if (r.hasTriID) bad.ints["triID"] = r.triID;
        else bad.ints["pointID"] = {0};
        setPoints("normals.inPoints", bad);
        MStatus status;
        const PointSet kept = evaluate("normals.outPoints", &status);
        EXPECT_FALSE(status) << "a missing triID fails too";
        EXPECT_EQ(errorsShown(), std::vector<std::string>{r.error});
        EXPECT_EQ(kept.ints.at("triID"), Ints{1});
    }
    // A second node with points but no mesh connected must fail with the inMesh message.
    ASSERT_TRUE(run("createNode zuPointsNormal -n bare"));
    setPoints("bare.inPoints", PointSet{{}, {{"triID", {0}}}, {}, {}});
    mayahost::clearRecordedMessages();
    MStatus status;
    evaluate("bare.outPoints", &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(errorsShown(), std::vector<std::string>{"bare.inMesh: please supply inMesh"});
}

}  // namespace
