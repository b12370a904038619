// zuPointsEmitter feeding particle shapes on output elements 0 and 2 only: each element reads
// the inputs of its own logical index (fullness, inherit factor, start time, step), so each
// shape gets what it would get alone.
#include <maya/MFnArrayAttrsData.h>
#include <maya/MVectorArray.h>

#include <string>
#include <vector>

#include "displayTesting.h"

namespace {

using namespace displayTesting;

struct Shape {
    std::string name;
    int startFrame;
    int maxCount;  // below 0: no limit
};

// The two shapes start at different frames and hold different numbers of particles.
const Shape kFirst{"early", 1, -1};
const Shape kSecond{"late", 3, 2};

class EmitterElements : public DisplayTest {
protected:
    // One particle a frame from the origin, a unit a frame up.
    void makeEmitter() {
        ASSERT_TRUE(run("createNode zuPointsEmitter -n em; setAttr em.rate 24; setAttr em.speed 24; "
                        "currentTime 1"));
        setPoints("em.inPoints", Arrays().vec("position", {MVector()}).vec("aimDirection", {MVector(0, 1, 0)}));
    }

    void makeShape(const Shape& shape) {
        ASSERT_TRUE(run("createNode particle -n " + shape.name + "; setAttr " + shape.name +
                        ".startFrame " + std::to_string(shape.startFrame) + "; setAttr " +
                        shape.name + ".maxCount " + std::to_string(shape.maxCount)));
    }

    // What connectDynamic makes, on the emitter's element `element`.
    void connect(const Shape& shape, int element) {
        const std::string e = "[" + std::to_string(element) + "]", s = shape.name;
        ASSERT_TRUE(run("connectAttr " + s + ".isFull em.isFull" + e + "; connectAttr " + s +
                        ".inheritFactor em.inheritFactor" + e + "; connectAttr " + s +
                        ".startTime em.startTime" + e + "; connectAttr " + s +
                        ".timeStepSize em.deltaTime" + e + "; connectAttr em.output" + e + " " + s +
                        ".newParticles[0]"));
    }

    // The heights of each shape's particles after each of frames 2 to 7.
    std::vector<std::vector<std::vector<double>>> heightsOverFrames(const std::vector<Shape>& shapes) {
        std::vector<std::vector<std::vector<double>>> heights(shapes.size());
        for (int frame = 2; frame <= 7; ++frame) {
            EXPECT_TRUE(run("currentTime " + std::to_string(frame)));
            for (size_t s = 0; s < shapes.size(); ++s) {
                MFnArrayAttrsData data(plugOf(shapes[s].name + ".particleArrays").asMObject());
                MVectorArray position = data.getVectorData("position");
                std::vector<double> y;
                for (unsigned i = 0; i < position.length(); ++i) y.push_back(position[i].y);
                heights[s].push_back(y);
            }
        }
        return heights;
    }
};

TEST_F(EmitterElements, ShapesOnElementsZeroAndTwoEachGetWhatTheyGetAlone) {
    std::vector<std::vector<std::vector<double>>> alone;
    for (const Shape& shape : {kFirst, kSecond}) {
        sceneTesting::resetScene();
        makeEmitter();
        makeShape(shape);
        ASSERT_TRUE(run("connectDynamic -em em " + shape.name));
        alone.push_back(heightsOverFrames({shape})[0]);
    }
    ASSERT_NE(alone[0], alone[1]) << "the shapes must differ for the check to tell them apart";
    ASSERT_FALSE(alone[1].back().empty());

    sceneTesting::resetScene();
    makeEmitter();
    makeShape(kFirst);
    makeShape(kSecond);
    connect(kFirst, 0);
    connect(kSecond, 2);
    ASSERT_TRUE(run("connectAttr time1.outTime em.currentTime"));
    const auto together = heightsOverFrames({kFirst, kSecond});
    EXPECT_EQ(together[0], alone[0]) << kFirst.name;
    EXPECT_EQ(together[1], alone[1]) << kSecond.name;
    EXPECT_TRUE(mayahost::recordedMessages().empty());
}

}  // namespace
