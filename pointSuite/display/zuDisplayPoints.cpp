/*
 * Draws a point set in the viewport as a locator and keeps its bounding box up to date. Pulling
 * the output-only `state` plug runs compute, which caches the point positions and a box around
 * them. The box always holds the unit cube at the origin. draw first reads `state` so that the
 * cache matches the input, then reads the input again for the optional arrays it needs. Those
 * arrays go into a DrawArrays, from which the helpers draw dots, labels and direction lines at the
 * cached positions. boundingBox hands back the box cached by the last compute.
 */
#include "pointSuite/display/zuDisplayPoints.h"

#include <GL/gl.h>
#include <maya/MDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "common/locatorBounds.h"
#include "common/nodeAttributes.h"
#include "common/statusCheck.h"
#include "pointSuite/display/locatorDrawing.h"

const MTypeId zuDisplayPoints::id(0xB4);
MObject zuDisplayPoints::inPoints;
MObject zuDisplayPoints::pointSize;
MObject zuDisplayPoints::pointColor;
MObject zuDisplayPoints::fallofColor;
MObject zuDisplayPoints::displayDir;
MObject zuDisplayPoints::arrowSize;
MObject zuDisplayPoints::colorFromRot;
MObject zuDisplayPoints::displayAttribute;
MObject zuDisplayPoints::attributeName;
MObject zuDisplayPoints::state;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The largest dot drawn: a size arriving through a connection is kept within the attribute's
// own range, so that a huge value cannot make every dot cover the view.
constexpr float kMinPointSize = 1.0f, kMaxPointSize = 10.0f;

// The point set's arrays a draw uses, each present only when of the kind it needs.
struct DrawArrays {
    // Every helper loops up to this count. Arrays shorter than it are handled helper by helper:
    // cut to their length, or refused.
    unsigned int count = 0;  // the cached positions
    bool directions = false, rotationColors = false, barbs = false, fallofColors = false,
         labels = false;
    MVectorArray aimDirection, rotationRGB, aimWorldUp;
    MDoubleArray fallof;
    // Stays kInvalid unless readLabels accepts the array. labelText treats any other kind as
    // vectors, so `labels` must be checked first.
    MFnArrayAttrsData::Type labelKind = MFnArrayAttrsData::kInvalid;
    MVectorArray labelVectors;
    MDoubleArray labelDoubles;
    MIntArray labelInts;
};

// A present array of the wrong kind counts as absent. For example, "fallof" stored as an int array
// gives false here.
bool hasArray(MFnArrayAttrsData& points, const char* name, MFnArrayAttrsData::Type kind) {
    MFnArrayAttrsData::Type found = MFnArrayAttrsData::kInvalid;
    return points.checkArrayExist(name, found) && found == kind;
}

MStatus addKeyable(MFnAttribute& fn, const MObject& attribute) {
    fn.setKeyable(true);
    fn.setStorable(true);
    fn.setReadable(true);
    fn.setWritable(true);
    return MPxNode::addAttribute(attribute);
}

// The labels' array when it can be labelled: of a kind with a text form and one value per
// point. A wrong length is a warning; a missing array or another kind is silent.
void readLabels(MFnArrayAttrsData& points, const MString& name, DrawArrays& arrays) {
    MFnArrayAttrsData::Type kind = MFnArrayAttrsData::kInvalid;
    if (!points.checkArrayExist(name, kind)) return;
    unsigned int length = 0;
    if (kind == MFnArrayAttrsData::kVectorArray)
        length = (arrays.labelVectors = points.getVectorData(name)).length();
    else if (kind == MFnArrayAttrsData::kDoubleArray)
        length = (arrays.labelDoubles = points.getDoubleData(name)).length();
    else if (kind == MFnArrayAttrsData::kIntArray)
        length = (arrays.labelInts = points.getIntData(name)).length();
    else
        return;
    // Unlike the fall-off and aim arrays, labels are not cut to the shorter length. drawLabels
    // reads index i for every i below count.
    if (length != arrays.count) {
        MGlobal::displayWarning(MString("zuDisplayPoints: Invalid attribute array length: ") +
                                name);
        return;
    }
    arrays.labelKind = kind;
    arrays.labels = true;
}

std::string labelText(const DrawArrays& arrays, unsigned int i) {
    std::ostringstream text;
    // Fixed three decimals: 0.5 prints as "0.500". Ints ignore the precision, and vectors go
    // through MVector's stream operator.
    text << std::fixed << std::setprecision(3);
    if (arrays.labelKind == MFnArrayAttrsData::kDoubleArray)
        text << arrays.labelDoubles[i];
    else if (arrays.labelKind == MFnArrayAttrsData::kIntArray)
        text << arrays.labelInts[i];
    else
        text << arrays.labelVectors[i];
    return text.str();
}

void vertex(const MVector& p) { glVertex3f(float(p.x), float(p.y), float(p.z)); }

// Dots at the positions: in the point colour, or blended from it to the fall-off colour by
// each point's weight (1 the point colour, 0 the fall-off colour).
void drawDots(const MVectorArray& positions, const DrawArrays& arrays, const MFloatVector& color,
              const MFloatVector& fallofColor) {
    glBegin(GL_POINTS);
    if (!arrays.fallofColors) {
        glColor3f(color.x, color.y, color.z);
        for (unsigned int i = 0; i < arrays.count; ++i) vertex(positions[i]);
    } else {
        // A fall-off array shorter than the positions leaves the extra points undrawn in this
        // branch.
        const unsigned int n = std::min(arrays.count, arrays.fallof.length());
        for (unsigned int i = 0; i < n; ++i) {
            const float f = float(arrays.fallof[i]);
            // Traced for one channel: f = 0.25, colour 1 and fall-off colour 0 give 0.25 * 1 +
            // 0.75 * 0 = 0.25.
            glColor3f(f * color.x + (1 - f) * fallofColor.x, f * color.y + (1 - f) * fallofColor.y,
                      f * color.z + (1 - f) * fallofColor.z);
            vertex(positions[i]);
        }
    }
    glEnd();
}

void drawLabels(M3dView& view, const MVectorArray& positions, const DrawArrays& arrays) {
    // Vector text is centred on the point; numbers start at it.
    const M3dView::TextPosition where =
        arrays.labelKind == MFnArrayAttrsData::kVectorArray ? M3dView::kCenter : M3dView::kLeft;
    for (unsigned int i = 0; i < arrays.count; ++i)
        STATUS_CHECK(view.drawText(labelText(arrays, i).c_str(), MPoint(positions[i]), where));
}

// A line per point along its aim direction, with a barb from the tip half-way towards the point
// half an up vector from the start. Only the points that every array used covers are drawn.
void drawDirections(const MVectorArray& positions, const DrawArrays& arrays, double length,
                    const MFloatVector& color) {
    unsigned int n = std::min(arrays.count, arrays.aimDirection.length());
    // Barbs index the up vectors as well, so their length can shorten n too.
    if (arrays.barbs) n = std::min(n, arrays.aimWorldUp.length());
    glBegin(GL_LINES);
    // Set once here; with rotation colours each point sets its own colour instead.
    if (!arrays.rotationColors) glColor3f(color.x, color.y, color.z);
    for (unsigned int i = 0; i < n; ++i) {
        if (arrays.rotationColors) {
            const MVector& r = arrays.rotationRGB[i];
            // Red is |x|, while green and blue wrap with period 1. For example, y = 0.5 gives
            // green 1, and y = 1 gives about 0.
            glColor3f(float(std::abs(r.x)), float(std::abs(std::sin(kPi * r.y))),
                      float(std::abs(std::sin(kPi * r.z))));
        }
        const MVector& start = positions[i];
        const MVector tip = start + arrays.aimDirection[i] * length;
        vertex(start);
        vertex(tip);
        if (arrays.barbs) {
            vertex(tip);
            // Traced: start (0,0,0), aim (0,0,1), length 1 and up (0,1,0) give a tip at (0,0,1)
            // and a target at (0,0.5,0). The barb ends half-way between them, at (0,0.25,0.5).
            vertex(tip + ((start + 0.5 * arrays.aimWorldUp[i]) - tip) * 0.5);
        }
    }
    glEnd();
}

}  // namespace

// A node that has not yet computed still reports the same box around the origin that compute
// starts from.
zuDisplayPoints::zuDisplayPoints() {
    cachedBox.expand(MPoint(-1.0, -1.0, -1.0));
    cachedBox.expand(MPoint(1.0, 1.0, 1.0));
}

zuDisplayPoints::~zuDisplayPoints() = default;

void* zuDisplayPoints::creator() { return new zuDisplayPoints; }

MStatus zuDisplayPoints::initialize() {
    MStatus status;
    MFnTypedAttribute typed;
    MFnNumericAttribute numeric;

    status = createPointSetInput(inPoints);
    if (!status) return status;
    STATUS_RETURN_ON_ERROR(addAttribute(inPoints), "adding inPoints.\n");

    // An int ranging from 1 to 10, default 2. draw reads it as a float and clamps it again,
    // because a connection can bring a value outside this range.
    pointSize = numeric.create("pointSize", "ps", MFnNumericData::kInt, 2, &status);
    STATUS_RETURN_ON_ERROR(status, "in pointSize.\n");
    numeric.setMin(1);
    numeric.setMax(10);
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, pointSize), "adding pointSize.\n");

    pointColor = numeric.createColor("pointColor", "pc", &status);
    STATUS_RETURN_ON_ERROR(status, "in pointColor.\n");
    numeric.setDefault(0.0f, 0.0f, 0.0f);
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, pointColor), "adding pointColor.\n");

    fallofColor = numeric.createColor("fallofColor", "fc", &status);
    STATUS_RETURN_ON_ERROR(status, "in fallofColor.\n");
    numeric.setDefault(0.0f, 0.0f, 0.0f);
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, fallofColor), "adding fallofColor.\n");

    displayDir = numeric.create("displayDir", "dd", MFnNumericData::kBoolean, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in displayDir.\n");
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, displayDir), "adding displayDir.\n");

    arrowSize = numeric.create("arrowSize", "as", MFnNumericData::kFloat, 1.0, &status);
    STATUS_RETURN_ON_ERROR(status, "in arrowSize.\n");
    // Only a minimum: draw turns a negative or non-finite size into a zero-length line.
    numeric.setMin(0.0);
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, arrowSize), "adding arrowSize.\n");

    colorFromRot = numeric.create("colorFromRot", "cfr", MFnNumericData::kBoolean, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in colorFromDir.\n");
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, colorFromRot), "adding colorFromRot.\n");

    displayAttribute =
        numeric.create("displayAttribute", "da", MFnNumericData::kBoolean, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in displayAttribute.\n");
    STATUS_RETURN_ON_ERROR(addKeyable(numeric, displayAttribute), "adding displayAttribute.\n");

    // The name of the array to print beside each point; it is read only when displayAttribute is
    // on.
    attributeName =
        typed.create("attributeName", "aa", MFnData::kString, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in attributeName.\n");
    typed.setStorable(true);
    typed.setReadable(true);
    typed.setWritable(true);
    typed.setKeyable(false);
    STATUS_RETURN_ON_ERROR(addAttribute(attributeName), "adding attributeName.\n");

    // Output only, neither stored nor writable. Its value is just a counter whose job is to make
    // reading it run compute.
    state = numeric.create("state", "st", MFnNumericData::kInt, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in state.\n");
    numeric.setReadable(true);
    numeric.setWritable(false);
    numeric.setStorable(false);
    numeric.setKeyable(false);
    STATUS_RETURN_ON_ERROR(addAttribute(state), "adding state.\n");

    // Only inPoints dirties `state`. The display attributes are read straight from their plugs in
    // draw, so changing them does not recompute the cache.
    STATUS_RETURN_ON_ERROR(attributeAffects(inPoints, state),
                           "in attributeAffects(inPoints, state).\n");
    return MS::kSuccess;
}

void zuDisplayPoints::postConstructor() {
    MStatus status;
    MFnDependencyNode node(thisMObject(), &status);
    STATUS_CHECK(status);
    // The trailing '#' asks Maya to number the name so that it stays unique.
    node.setName("zuDisplayPointsShape#", false, &status);
    STATUS_CHECK(status);
}

MStatus zuDisplayPoints::compute(const MPlug& plug, MDataBlock& block) {
    // Any other plug is left to the base class.
    if (plug != state) return MS::kUnknownParameter;
    MStatus status;
    MDataHandle stateHandle = block.outputValue(state, &status);
    STATUS_CHECK(status);
    // Wraps from 9999 back to 0, so the stored value stays small.
    updateCounter = (updateCounter + 1) % 10000;
    stateHandle.set(int(updateCounter));

    // The box is rebuilt from the unit cube on every compute, so points that have been removed do
    // not leave it too large.
    cachedBox.clear();
    cachedBox.expand(MPoint(-1.0, -1.0, -1.0));
    cachedBox.expand(MPoint(1.0, 1.0, 1.0));

    MDataHandle input = block.inputValue(inPoints, &status);
    STATUS_CHECK(status);
    MFnArrayAttrsData points;
    MFnArrayAttrsData::Type kind = MFnArrayAttrsData::kInvalid;
    // With no data or no "position" array, the cache is emptied, yet the plug is still marked
    // clean and success is returned.
    if (!points.setObject(input.data()) || !points.checkArrayExist("position", kind)) {
        cachedPositions.clear();
        block.setClean(plug);
        return MS::kSuccess;
    }
    cachedPositions = points.getVectorData("position", &status);
    STATUS_CHECK(status);
    // A position without a value would leave the box without one: it is drawn, not boxed.
    for (unsigned int i = 0; i < cachedPositions.length(); ++i) {
        const MVector& p = cachedPositions[i];
        // A NaN or infinite coordinate would spoil the box, so such points are skipped here but
        // still drawn.
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            cachedBox.expand(MPoint(p));
    }
    block.setClean(plug);
    return MS::kSuccess;
}

void zuDisplayPoints::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle,
                           M3dView::DisplayStatus) {
    const MObject self = thisMObject();
    // Reading the output plug runs compute when inPoints has changed, refreshing cachedPositions
    // and cachedBox before they are used below.
    MPlug(self, state).asInt();
    STATUS_CHECK(view.beginGL());
    // Saves the current colour so that the glColor calls below do not leak into later drawing.
    glPushAttrib(GL_CURRENT_BIT);
    // The cross is drawn even when there are no points.
    drawAxisCross(1.0f);

    const float size = MPlug(self, pointSize).asFloat();
    MObject data;
    STATUS_CHECK(MPlug(self, inPoints).getValue(data));
    const MFloatVector color = plugColor(self, pointColor);
    MFnArrayAttrsData points;
    MFnArrayAttrsData::Type kind = MFnArrayAttrsData::kInvalid;
    if (!points.setObject(data) || !points.checkArrayExist("position", kind)) {
        glPopAttrib();
        STATUS_CHECK(view.endGL());
        return;
    }

    DrawArrays arrays;
    // The count comes from the cache filled by compute, not from `data`. Every per-point array is
    // measured against it.
    arrays.count = cachedPositions.length();
    arrays.directions = MPlug(self, displayDir).asBool() &&
                        hasArray(points, "aimDirection", MFnArrayAttrsData::kVectorArray);
    if (arrays.directions) arrays.aimDirection = points.getVectorData("aimDirection");
    double length = MPlug(self, arrowSize).asFloat();
    if (!(length > 0) || !std::isfinite(length)) length = 0;  // NaN and negative sizes draw no line
    // Rotation colours must match the count exactly; an array of another length turns them off
    // rather than being cut.
    arrays.rotationColors = MPlug(self, colorFromRot).asBool() &&
                            hasArray(points, "rotationRGB", MFnArrayAttrsData::kVectorArray) &&
                            points.getVectorData("rotationRGB").length() == arrays.count;
    if (arrays.rotationColors) arrays.rotationRGB = points.getVectorData("rotationRGB");
    // Barbs do not depend on any plug. They are read whenever "aimWorldUp" exists, but only
    // drawDirections uses them.
    arrays.barbs = hasArray(points, "aimWorldUp", MFnArrayAttrsData::kVectorArray);
    if (arrays.barbs) arrays.aimWorldUp = points.getVectorData("aimWorldUp");
    const MFloatVector fallofTint = plugColor(self, fallofColor);
    const MString labelName = MPlug(self, attributeName).asString();
    if (MPlug(self, displayAttribute).asBool() && labelName.length() > 0)
        readLabels(points, labelName, arrays);
    // Read without checking its length against the count; drawDots cuts to the shorter of the two.
    arrays.fallofColors = hasArray(points, "fallof", MFnArrayAttrsData::kDoubleArray);
    if (arrays.fallofColors) arrays.fallof = points.getDoubleData("fallof");

    loadCameraInverse(view);
    // For example, a size of 25 draws as 10, and NaN draws as 1.
    glPointSize(std::isfinite(size) ? std::clamp(size, kMinPointSize, kMaxPointSize)
                                    : kMinPointSize);
    drawDots(cachedPositions, arrays, color, fallofTint);
    // Labels are drawn dark blue; drawDirections sets its own colour.
    glColor3f(0.0f, 0.0f, 0.25f);
    if (arrays.labels) drawLabels(view, cachedPositions, arrays);
    if (arrays.directions) drawDirections(cachedPositions, arrays, length, color);
    glPopMatrix();
    glPopAttrib();
    STATUS_CHECK(view.endGL());
}

bool zuDisplayPoints::isBounded() const { return locatorIsBounded(); }

// Returns only what the last compute left. A draw does not change it.
MBoundingBox zuDisplayPoints::boundingBox() const { return cachedBox; }
