// The point attribute nodes under a device-memory budget too small for their buffers: each
// refuses with its message before making them, and keeps its output; the groups of one compute
// are checked together.
#include "attributeTesting.h"

namespace {

using namespace attributeTesting;

#if defined(GPU_BACKEND_CPU)
class AttributeMemory : public AttributeNodeTest {};

TEST_F(AttributeMemory, EachNodeRefusesBuffersBeyondTheBudget) {
    setMesh(shapes::grid(4, 4, 100, 100), "");
    addColorSet("paint", {{1, 0, 0, 1}});
    PointSet points;
    for (int i = 0; i < 100000; ++i) {
        points.vectors["position"].push_back(MVector(0, 0, 0));
        points.vectors["uv"].push_back(MVector(0.2, 0.2, 0));
        points.vectors["normal"].push_back(MVector(0, 1, 0));
        points.ints["triID"].push_back(i % 20000);
    }
    const struct {
        const char* type;
        const char* settings;
        std::string error;
        const char* output = "node.outPoints";
    } cases[] = {
        {"zuPointsTransform", "", "zuPointsTransform: Not enough memory on GPU"},
        {"zuPointsNormal", "", "zuPointsNormal: Not enough memory on GPU"},
        {"zuPointsScale", "setAttr node.vertexColor[0].vertexColorWeight 1", "Not enough memory on GPU for color sets"},
        {"zuPointsObjectId", "setAttr node.vertexColor[0].vertexColorId1 1", "Not enough memory on GPU for color sets"},
        {"zuPointsRotation", "", "Not enough memory on GPU"},
        {"zuPointsUV", "", "Not enough memory on GPU", "node.outUVs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(run(std::string("createNode ") + c.type + " -n node"));
        if (std::string(c.type) != "zuPointsTransform") {
            ASSERT_TRUE(run("connectAttr shape.outMesh node.inMesh"));
        }
        if (*c.settings) {
            ASSERT_TRUE(run(c.settings));
        }
        setPoints("node.inPoints", points);
        mayahost::clearRecordedMessages();
        MObject data;
        MStatus status;
        {
            sceneTesting::MemoryBudget budget(64ull << 10);
            status = plugOf(c.output).getValue(data);
        }
        EXPECT_FALSE(status);
        EXPECT_EQ(errorsShown(), std::vector<std::string>{c.error});
        status = plugOf(c.output).getValue(data);
        EXPECT_TRUE(status) << "within the machine's memory again";
        ASSERT_TRUE(run("delete node"));
    }
}

// A mesh of `vertices` vertices whose first three make the one triangle (0, 0, 0), (1, 0, 0),
// (0, 0, -1); the others belong to no face.
shapes::Shape triangleWithLooseVertices(int vertices) {
    shapes::Shape shape = shapes::triangle();
    shape.points.resize(vertices, shape.points[0]);
    return shape;
}

PointSet pointsOnTheTriangle(int count) {
    PointSet points;
    points.vectors["position"] = Vectors(count, MVector(0.25, 0, -0.25));
    points.vectors["uv"] = Vectors(count, MVector(0.25, 0.25, 0));
    points.vectors["normal"] = Vectors(count, MVector(0, 1, 0));
    points.ints["triID"] = Ints(count, 0);
    return points;
}

// Under AddressSanitizer freed memory stays resident for a while (its quarantine), so what a
// compute reads on the host before a check shrinks the budget by an unforeseeable amount: there
// only the refusal of the sum is asserted, by any of the node's memory messages.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryStaysResident = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryStaysResident = true;
#else
constexpr bool kFreedMemoryStaysResident = false;
#endif
#else
constexpr bool kFreedMemoryStaysResident = false;
#endif

// The groups of buffers a compute checks one after another (the points' tables, the colour
// sets) are added up: under a budget of 3 MB the many points fit, and so does the large colour
// set, but not both together.
TEST_F(AttributeMemory, TheGroupsOfOneComputeAreCheckedTogether) {
    const unsigned long long budget = 3ull << 20;
    const struct {
        const char* type;
        const char* settings;
        int manyPoints, manyVertices;
        std::string error;
    } cases[] = {
        {"zuPointsRotation", "setAttr node.vertexColor[0].vertexColorWeight 1", 19000, 130000,
         "Not enough memory on GPU for color sets"},
        {"zuPointsScale", "setAttr node.vertexColor[0].vertexColorWeight 1", 90000, 75000, "Not enough memory on GPU"},
        {"zuPointsObjectId", "setAttr node.vertexColor[0].vertexColorId1 1", 140000, 75000, "Not enough memory on GPU"},
    };
    for (const auto& c : cases) {
        for (const bool manyPoints : {true, false}) {
            for (const bool manyVertices : {true, false}) {
                SCOPED_TRACE(std::string(c.type) + (manyPoints ? ", many points" : ", one point") +
                             (manyVertices ? ", many vertices" : ", three vertices"));
                ASSERT_TRUE(run(std::string("createNode ") + c.type + " -n node; " + c.settings));
                setMesh(triangleWithLooseVertices(manyVertices ? c.manyVertices : 3), "node.inMesh");
                addColorSet("paint", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
                setPoints("node.inPoints", pointsOnTheTriangle(manyPoints ? c.manyPoints : 1));
                MStatus status;
                evaluate("node.outPoints", &status);
                ASSERT_TRUE(status) << "within the machine's memory";
                ASSERT_TRUE(run("setAttr node.seed 1"));
                mayahost::clearRecordedMessages();
                {
                    sceneTesting::MemoryBudget tight(budget);
                    evaluate("node.outPoints", &status);
                }
                if (manyPoints && manyVertices) {
                    EXPECT_FALSE(status);
                    ASSERT_EQ(errorsShown().size(), 1u);
                    if (kFreedMemoryStaysResident) {
                        EXPECT_EQ(errorsShown()[0].rfind("Not enough memory on GPU", 0), 0u) << errorsShown()[0];
                    } else {
                        EXPECT_EQ(errorsShown()[0], c.error);
                    }
                } else if (!kFreedMemoryStaysResident) {
                    EXPECT_TRUE(status) << (errorsShown().empty() ? "" : errorsShown()[0]);
                }
                ASSERT_TRUE(run("delete node; delete shape"));
            }
        }
    }
}

// On the cpu backend the vectors are converted to and from floats in the point set's own storage:
// a budget that holds a node's float tables, though not the doubles a GPU stages beside them
// (24 bytes a point), is enough.
TEST_F(AttributeMemory, NoDoublesAreStagedOnTheCpuBackend) {
    if (kFreedMemoryStaysResident) GTEST_SKIP() << "the budget would hold what the sanitizer keeps";
    constexpr unsigned long long n = 100000;
    PointSet points;
    for (unsigned long long i = 0; i < n; ++i) {
        points.vectors["position"].push_back(MVector(0, 0, 0));
        points.vectors["uv"].push_back(MVector(0.2, 0.2, 0));
        points.vectors["normal"].push_back(MVector(0, 1, 0));
        points.ints["triID"].push_back(0);
    }
    const struct {
        const char* type;
        unsigned long long floatBytes;  // the tables the node makes, at most
    } cases[] = {
        {"zuPointsTransform", 12 * n + 100},
        {"zuPointsScale", 12 * n + 100},
        {"zuPointsRotation", 61 * n + 100},  // position, normal, rgb, aim, up, visible
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(run(std::string("createNode ") + c.type + " -n node"));
        setPoints("node.inPoints", points);
        mayahost::clearRecordedMessages();
        MStatus status;
        {
            sceneTesting::MemoryBudget budget(c.floatBytes + 12 * n);
            evaluate("node.outPoints", &status);
        }
        EXPECT_TRUE(status) << (errorsShown().empty() ? "" : errorsShown()[0]);
        ASSERT_TRUE(run("delete node"));
    }
}
#endif

}  // namespace
