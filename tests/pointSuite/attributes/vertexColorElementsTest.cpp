// The colour-layer nodes (zuPointsScale, zuPointsRotation, zuPointsObjectId) pair the k-th
// vertexColor element in order with the mesh's colour set k, whatever the elements' logical
// indices: elements 0 and 2 work as elements 0 and 1 do.
#include <string>
#include <vector>

#include "attributeTesting.h"

namespace {

using namespace attributeTesting;

struct NodeCase {
    const char* type;
    const char* settings;  // on the node "n"
    // "attribute value" pairs of the first and the second element.
    std::vector<const char*> first, second;
};

const NodeCase kCases[] = {
    {"zuPointsScale", "setAttr n.uniform 0; setAttr n.scaleX 2; setAttr n.scaleY 3; setAttr n.scaleZ 4",
     {"vertexColorWeight 0.5"},
     {"vertexColorType 1", "vertexColorWeight 0.5", "vertexColorFactor 2"}},
    {"zuPointsRotation", "setAttr n.target 5 3 -0.25", {"vertexColorWeight 0.5"}, {"vertexColorWeight 0.5"}},
    {"zuPointsObjectId", "setAttr n.baseId 4",
     {"vertexColorId1 21", "vertexColorId2 22", "vertexColorId3 23"},
     {"vertexColorId1 31", "vertexColorId2 32", "vertexColorId3 33"}},
};

bool samePoints(const PointSet& a, const PointSet& b) {
    return a.order == b.order && a.vectors == b.vectors && a.ints == b.ints && a.doubles == b.doubles;
}

class VertexColorElements : public AttributeNodeTest {
protected:
    // The node's output on three points of a triangle whose colour sets are "red" then "green",
    // with the case's first element at logical index `indices[0]` and its second, if given, at
    // `indices[1]`.
    PointSet outputWith(const NodeCase& c, const std::vector<int>& indices) {
        TearDown();
        SetUp();
        EXPECT_TRUE(run(std::string("createNode ") + c.type + " -n n; " + c.settings));
        setMesh(shapes::triangle(), "n.inMesh");
        addColorSet("red", std::vector<MColor>(3, MColor(1, 0, 0, 1)));
        addColorSet("green", std::vector<MColor>(3, MColor(0, 1, 0, 1)));
        const Vectors uv = {{0.25, 0.5, 0}, {0, 0, 0}, {1, 0, 0}};
        setPoints("n.inPoints", PointSet{{{"position", Vectors(3, MVector(0, 0, 0))},
                                          {"uv", uv},
                                          {"normal", Vectors(3, MVector(0, 1, 0))}},
                                         {{"triID", {0, 0, 0}}, {"pointID", {0, 1, 2}}},
                                         {},
                                         {}});
        for (size_t e = 0; e < indices.size(); ++e)
            for (const char* setting : e == 0 ? c.first : c.second)
                EXPECT_TRUE(run("setAttr n.vertexColor[" + std::to_string(indices[e]) + "]." + setting));
        const PointSet out = evaluate("n.outPoints");
        EXPECT_TRUE(errorsShown().empty()) << errorsShown().front();
        return out;
    }
};

TEST_F(VertexColorElements, TheSecondElementInOrderGoesWithTheSecondColourSet) {
    for (const NodeCase& c : kCases) {
        SCOPED_TRACE(c.type);
        const PointSet adjacent = outputWith(c, {0, 1});
        const PointSet sparse = outputWith(c, {0, 2});
        const PointSet firstOnly = outputWith(c, {0});
        EXPECT_TRUE(samePoints(sparse, adjacent));
        EXPECT_FALSE(samePoints(firstOnly, adjacent)) << "the second layer must change the output";
    }
}

}  // namespace
