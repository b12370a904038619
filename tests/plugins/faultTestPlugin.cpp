// A small plug-in whose nodes fail by throwing, for the view tests.
//
// testThrower: `output` (bool, read-only) is computed from `input` by throwing
//   std::runtime_error("compute failed on purpose").
// testThrowingLocator (shape "testThrowingLocatorShape#"): its draw pushes the matrix and
//   attribute stacks, sets a large blue point, opens a primitive and throws
//   std::runtime_error("draw failed on purpose") before closing anything.
#include <GL/gl.h>
#include <maya/M3dView.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MPxNode.h>

#include <stdexcept>

namespace {

// Its only output can never be computed: once output is read, the request reaches the throw in
// compute.
class TestThrower : public MPxNode {
public:
    static const MTypeId id;
    static MObject input, output;

    static void* creator() { return new TestThrower; }

    static MStatus initialize() {
        // The one function set is reused, so setWritable applies only to output, the attribute it
        // created last, and input stays writable.
        MFnNumericAttribute numeric;
        input = numeric.create("input", "i", MFnNumericData::kBoolean, 1);
        output = numeric.create("output", "o", MFnNumericData::kBoolean, 1);
        numeric.setWritable(false);
        for (MObject* a : {&input, &output}) {
            MStatus status = addAttribute(*a);
            if (!status) return status;
        }
        // This dependency makes a changed input dirty output, so the next read of output calls
        // compute and so throws.
        return attributeAffects(input, output);
    }

    MStatus compute(const MPlug& plug, MDataBlock&) override {
        // Any other plug is declined so the host handles it itself; for output no status is ever
        // returned, only the exception.
        if (plug != output) return MS::kUnknownParameter;
        throw std::runtime_error("compute failed on purpose");
    }
};

class TestThrowingLocator : public MPxLocatorNode {
public:
    static const MTypeId id;

    static void* creator() { return new TestThrowingLocator; }
    static MStatus initialize() { return MS::kSuccess; }

    void postConstructor() override {
        MFnDependencyNode node(thisMObject());
        node.setName("testThrowingLocatorShape#");
    }

    // Nothing after the throw runs, so glEnd, glPopAttrib, glPopMatrix and view.endGL are never
    // reached: the host receives the exception with an open primitive, two pushed stacks and a
    // beginGL without its endGL.
    void draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle,
              M3dView::DisplayStatus) override {
        if (!view.beginGL()) return;
        glPushMatrix();
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
        glPointSize(9.0f);
        glColor3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        throw std::runtime_error("draw failed on purpose");
    }

    bool isBounded() const override { return true; }
    // A fixed box two units wide around the origin, so the locator counts as bounded even though
    // its draw never finishes.
    MBoundingBox boundingBox() const override {
        return MBoundingBox(MPoint(-1, -1, -1), MPoint(1, 1, 1));
    }
};

const MTypeId TestThrower::id(0x0012F130);
MObject TestThrower::input, TestThrower::output;
const MTypeId TestThrowingLocator::id(0x0012F131);

}  // namespace

MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.0", "Any");
    MStatus status = plugin.registerNode("testThrower", TestThrower::id, TestThrower::creator,
                                         TestThrower::initialize);
    // The locator is registered only after the thrower succeeds; a failed first registration
    // returns its status unchanged.
    if (!status) return status;
    return plugin.registerNode("testThrowingLocator", TestThrowingLocator::id,
                               TestThrowingLocator::creator, TestThrowingLocator::initialize,
                               MPxNode::kLocatorNode);
}

MStatus uninitializePlugin(MObject object) {
    MFnPlugin plugin(object);
    // Deregistration runs in reverse order of registration and stops at the first failing status.
    MStatus status = plugin.deregisterNode(TestThrowingLocator::id);
    if (!status) return status;
    return plugin.deregisterNode(TestThrower::id);
}
