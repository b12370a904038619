// A small plug-in with an emitter and a deformer for the host's dynamics and deformer tests.
//
// testEmitter: each step emits round(rate * step) particles at (0, 0, 0), moving along +x at
//   `speed`, with "rgbPP" (0.5, 0, 0); counts its rewinds (a step of 0 or less) in `rewinds`;
//   draws a green dot at its origin.
// testDeformer: moves every point up by offset * envelope; its accessory is a transform whose
//   translateY drives `offset`.
#include <GL/gl.h>
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MVectorArray.h>

#include <cmath>

#include "data/HostText.h"

namespace {

// Each output element is computed from the deltaTime and isFull elements at the same logical
// index, so per-index inputs stay paired with their output.
class TestEmitter : public MPxEmitterNode {
public:
    static const MTypeId id;
    static MObject rewinds;

    static void* creator() { return new TestEmitter; }
    static MStatus initialize() {
        MFnNumericAttribute numeric;
        rewinds = numeric.create("rewinds", "rw", MFnNumericData::kInt, 0);
        return addAttribute(rewinds);
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        // Only elements of the output array are computed here; any other plug answers
        // kUnknownParameter.
        if (plug.array() != mOutput) return MS::kUnknownParameter;
        const unsigned index = plug.logicalIndex();
        MArrayDataHandle outputs = block.outputArrayValue(mOutput);
        MArrayDataBuilder builder = outputs.builder();
        MDataHandle element = builder.addElement(index);
        MFnArrayAttrsData fn;
        // Fresh data is made on every compute, so a rewind or a full emitter leaves the element
        // with an empty set.
        MObject data = fn.create();
        MArrayDataHandle deltas = block.inputArrayValue(mDeltaTime);
        deltas.jumpToElement(index);
        const double dt = deltas.inputValue().asTime().as(MTime::kSeconds);
        MArrayDataHandle full = block.inputArrayValue(mIsFull);
        // A missing isFull element counts as not full, so particles are still emitted.
        const bool isFull = full.jumpToElement(index) && full.inputValue().asBool();
        // A step of 0 or less is a rewind: it emits nothing and raises the counter by one.
        if (dt <= 0) {
            MPlug counter(thisMObject(), rewinds);
            counter.setValue(counter.asInt() + 1);
        } else if (!isFull) {
            const double speed = block.inputValue(mSpeed).asDouble();
            // The count is rate times step in seconds, rounded; a rate of 100 with a step of 0.04
            // s gives 4 particles, and a rate of 10 gives 0.4, which rounds to none.
            const int n = int(std::lround(block.inputValue(mRate).asDouble() * dt));
            MVectorArray position = fn.vectorArray("position"),
                         velocity = fn.vectorArray("velocity");
            MVectorArray rgb = fn.vectorArray("rgbPP");
            for (int i = 0; i < n; ++i) {
                position.append(MVector(0, 0, 0));
                velocity.append(MVector(speed, 0, 0));
                rgb.append(MVector(0.5, 0, 0));
            }
        }
        element.set(data);
        // The builder is stored back into the output array and the plug marked clean, so the new
        // element is kept and not computed again until inputs change.
        outputs.set(builder);
        block.setClean(plug);
        return MS::kSuccess;
    }

    void draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle,
              M3dView::DisplayStatus) override {
        // Without a GL context nothing is drawn and endGL is not called.
        if (!view.beginGL()) return;
        // Saving the current and point state lets the colour and the 7-pixel size be undone for
        // shapes drawn later.
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
        glPointSize(7);
        glColor3f(0, 1, 0);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        glPopAttrib();
        view.endGL();
    }
};

class TestDeformer : public MPxDeformerNode {
public:
    static const MTypeId id;
    static MObject offset;

    static void* creator() { return new TestDeformer; }
    static MStatus initialize() {
        MFnNumericAttribute numeric;
        offset = numeric.create("offset", "of", MFnNumericData::kDouble, 0.0);
        MStatus status = addAttribute(offset);
        // Without this, changing offset would not dirty outputGeom and deform would not run again.
        if (status) status = attributeAffects(offset, outputGeom);
        return status;
    }

    MStatus deform(MDataBlock& block, MItGeometry& points, const MMatrix&, unsigned) override {
        // The lift is offset times envelope; offset 2 with envelope 0.5 moves each point up by 1.
        const double lift =
            block.inputValue(offset).asDouble() * block.inputValue(envelope).asFloat();
        for (points.reset(); !points.isDone(); points.next()) {
            MPoint p = points.position();
            p.y += lift;
            points.setPosition(p);
        }
        return MS::kSuccess;
    }

    // offset is the attribute the accessory transform drives.
    MObject& accessoryAttribute() const override { return offset; }

    MStatus accessoryNodeSetup(MDagModifier& modifier) override {
        MStatus status;
        // The transform is only queued on the modifier; the name and connection below are queued
        // with it and take effect when the modifier runs.
        MObject handle = modifier.createNode("transform", MObject::kNullObj, &status);
        if (!status) return status;
        MFnDependencyNode fn(handle);
        fn.setName("offsetHandle#");
        // translateY of the handle feeds offset, so moving the handle up lifts the deformed
        // points.
        return modifier.connect(handle, fn.attribute("translateY"), thisMObject(), offset);
    }
};

// A deformer whose accessory nodes cannot be set up: it makes one, then fails.
class FailingSetupDeformer : public MPxDeformerNode {
public:
    static const MTypeId id;

    static void* creator() { return new FailingSetupDeformer; }
    static MStatus initialize() { return MS::kSuccess; }

    MStatus deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned) override {
        return MS::kSuccess;
    }

    // One transform is queued before the failure, so the caller is left holding a modifier with a
    // node in it and a failed status.
    MStatus accessoryNodeSetup(MDagModifier& modifier) override {
        MStatus status;
        modifier.createNode("transform", MObject::kNullObj, &status);
        if (!status) return status;
        return mayahost::statusWithText(MS::kFailure, "no handle for it");
    }
};

const MTypeId TestEmitter::id(0x0012F130);
const MTypeId TestDeformer::id(0x0012F131);
const MTypeId FailingSetupDeformer::id(0x0012F132);
MObject TestEmitter::rewinds, TestDeformer::offset;

}  // namespace

// Registration stops at the first failure, and the failed status is returned.
MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.0", "Any");
    MStatus status = plugin.registerNode("testEmitter", TestEmitter::id, TestEmitter::creator,
                                         TestEmitter::initialize, MPxNode::kEmitterNode);
    if (status)
        status = plugin.registerNode("testDeformer", TestDeformer::id, TestDeformer::creator,
                                     TestDeformer::initialize, MPxNode::kDeformerNode);
    if (status)
        status = plugin.registerNode("failingSetupDeformer", FailingSetupDeformer::id,
                                     FailingSetupDeformer::creator,
                                     FailingSetupDeformer::initialize, MPxNode::kDeformerNode);
    return status;
}

// Deregistration goes in the same order as registration and stops at the first failure, leaving
// later types registered.
MStatus uninitializePlugin(MObject object) {
    MFnPlugin plugin(object);
    MStatus status = plugin.deregisterNode(TestEmitter::id);
    if (status) status = plugin.deregisterNode(TestDeformer::id);
    if (status) status = plugin.deregisterNode(FailingSetupDeformer::id);
    return status;
}
