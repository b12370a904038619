// A small plug-in with a locator the view tests draw.
//
// testLocator (shape "testLocatorShape#")
//   one square dot of `dotSize` pixels in `dotColor` at its local origin, so that it moves with
//   its transform; with a `label`, the text in dark blue at that point, placed by `align`
//   (0 left, 1 centre, 2 right)
#include <GL/gl.h>
#include <maya/M3dView.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxLocatorNode.h>

namespace {

// A locator whose draw reads its four attributes from its own plugs each time the view draws it.
class TestLocator : public MPxLocatorNode {
public:
    static const MTypeId id;
    static MObject dotSize, dotColor, label, align;

    static void* creator() { return new TestLocator; }

    static MStatus initialize() {
        // The function set is reused, so setDefault on the next line applies to dotColor, making
        // the dot red by default.
        MFnNumericAttribute numeric;
        dotSize = numeric.create("dotSize", "ds", MFnNumericData::kFloat, 5.0);
        dotColor = numeric.createColor("dotColor", "dc");
        numeric.setDefault(1.0f, 0.0f, 0.0f);
        // Passed to M3dView::TextPosition as is, so 0, 1 and 2 select the placements listed above.
        align = numeric.create("align", "al", MFnNumericData::kInt, 0);
        MFnTypedAttribute typed;
        // No default string is given, so an unset label has zero length and the text is skipped.
        label = typed.create("label", "lb", MFnData::kString);
        for (MObject* a : {&dotSize, &dotColor, &label, &align}) {
            MStatus status = addAttribute(*a);
            if (!status) return status;
        }
        return MS::kSuccess;
    }

    void postConstructor() override {
        MFnDependencyNode node(thisMObject());
        // The trailing # lets the host number each new shape so that every name is unique.
        node.setName("testLocatorShape#");
    }

    void draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle,
              M3dView::DisplayStatus) override {
        // All plugs are read before beginGL, so no attribute lookup happens while GL drawing is
        // open.
        MObject self = thisMObject();
        const float size = MPlug(self, dotSize).asFloat();
        MPlug color(self, dotColor);
        const MString text = MPlug(self, label).asString();
        const int where = MPlug(self, align).asInt();
        // If GL cannot begin, nothing is drawn and no state is pushed, so there is nothing to
        // undo.
        if (!view.beginGL()) return;
        // Only current colour and point size change, so pushing these two attribute groups and
        // popping them before endGL restores everything the draw touched; no matrix is pushed
        // because none is changed.
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
        glPointSize(size);
        // dotColor is a compound, so its red, green and blue children are read one at a time.
        glColor3f(color.child(0).asFloat(), color.child(1).asFloat(), color.child(2).asFloat());
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        if (text.length() > 0) {
            glColor3f(0.0f, 0.0f, 0.25f);
            view.drawText(text, MPoint(0, 0, 0), M3dView::TextPosition(where));
        }
        glPopAttrib();
        view.endGL();
    }

    bool isBounded() const override { return true; }
    // A fixed two-unit box around the origin; the dot's size is in pixels, so it does not change
    // the bounds.
    MBoundingBox boundingBox() const override {
        return MBoundingBox(MPoint(-1, -1, -1), MPoint(1, 1, 1));
    }
};

const MTypeId TestLocator::id(0x0012F120);
MObject TestLocator::dotSize, TestLocator::dotColor, TestLocator::label, TestLocator::align;

}  // namespace

MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.0", "Any");
    return plugin.registerNode("testLocator", TestLocator::id, TestLocator::creator,
                               TestLocator::initialize, MPxNode::kLocatorNode);
}

MStatus uninitializePlugin(MObject object) {
    // Only the locator was registered, so it is the only one removed.
    MFnPlugin plugin(object);
    return plugin.deregisterNode(TestLocator::id);
}
