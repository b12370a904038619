// Moving an array data handle over a sparse array: jumpToElement by logical index,
// jumpToArrayElement by position.
#include <gtest/gtest.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MSelectionList.h>

#include "graph/Scene.h"
#include "sceneTesting.h"

namespace {

class ArrayDataHandleTest : public sceneTesting::SceneTest {
protected:
    // testAdder "a" with weights[0] = 1.5 and weights[2] = 2.5, and a handle on its weights.
    void SetUp() override {
        // The test plug-in's search path is added before the scene is set up and loadPlugin runs.
        sceneTesting::addTestPluginSearchPath();
        SceneTest::SetUp();
        ASSERT_TRUE(sceneTesting::run("loadPlugin graphTestPlugin; createNode testAdder -n a; "
                                      "setAttr a.weights[0] 1.5; setAttr a.weights[2] 2.5"));
        MSelectionList list;
        MObject node;
        ASSERT_TRUE(list.add("a"));
        ASSERT_TRUE(list.getDependNode(0, node));
        // Kept as an attribute object so each case can ask the node's data block for the array.
        weights = MFnDependencyNode(node).attribute("weights");
    }

    MObject weights;
};

// weights holds only logical indices 0 and 2. By index, 1 is absent. By position, 1 is the second
// element, logical index 2, and 2 is past the end. A failed jump leaves the handle on its first
// element: index 0, value 1.5.
TEST_F(ArrayDataHandleTest, JumpsByLogicalIndexOrByPosition) {
    struct Case {
        bool byPosition;
        unsigned int target;
        bool found;
        unsigned int index;  // the logical index the handle is on afterwards
        double value;
    } cases[] = {
        {false, 0, true, 0, 1.5}, {false, 2, true, 2, 2.5}, {false, 1, false, 0, 1.5},
        {true, 0, true, 0, 1.5},  {true, 1, true, 2, 2.5},  {true, 2, false, 0, 1.5},
    };
    for (const Case& c : cases) {
        // A new block and handle for each case, so every case starts on the first element rather
        // than where the previous one left it.
        MDataBlock block = mayahost::dataBlockOf(*mayahost::Scene::current().findNode("a"));
        MArrayDataHandle array = block.inputArrayValue(weights);
        // Two elements, not three: the unset index 1 takes no place in the sparse array.
        ASSERT_EQ(array.elementCount(), 2u);
        const MStatus status =
            c.byPosition ? array.jumpToArrayElement(c.target) : array.jumpToElement(c.target);
        const char* kind = c.byPosition ? "position " : "index ";
        EXPECT_EQ(bool(status), c.found) << kind << c.target;
        EXPECT_EQ(array.elementIndex(), c.index) << kind << c.target << ": the handle stays put on failure";
        EXPECT_EQ(array.inputValue().asDouble(), c.value) << kind << c.target;
    }
}

}  // namespace
