/*
 * Builds the outputs of a Maya node that splits an input point set into the points it selects and
 * the rest. compute hands both outputs to select. select reads inPoints, takes the point count n
 * from its pointID array and makes one device-side SelectedPoints with every point selected. It
 * then runs three stages against that selection, always in this order: a random draw against
 * colours, parsed conditions over the set's arrays, and a facing test against the "normal" array.
 * Each stage returns early when its switch is off or it has nothing to do. Each stage checks
 * device memory before it uploads. Finally the selection's mask splits every array between
 * outPoints and outPointsComplement.
 */
#include "pointSuite/sets/zuPointsSelection.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MColorArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "common/arrayCopy.h"
#include "common/deviceBytes.h"
#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "common/vertexColorLayers.h"
#include "pointSuite/sets/conditionParser.h"
#include "pointSuite/sets/zuPointsSelectionKernels.h"

const MTypeId zuPointsSelection::id(0xC6);
MObject zuPointsSelection::inPoints, zuPointsSelection::useVertexColor, zuPointsSelection::inMesh,
    zuPointsSelection::useInColor, zuPointsSelection::inColor, zuPointsSelection::conditions,
    zuPointsSelection::varName, zuPointsSelection::varValue, zuPointsSelection::dotProdCondition,
    zuPointsSelection::dotProdVector, zuPointsSelection::dotProdRange, zuPointsSelection::variables,
    zuPointsSelection::outPoints, zuPointsSelection::outPointsComplement;

namespace {

using S = zuPointsSelection;
// Message for the memory checks that carry the node type; some checks below pass a shorter text
// instead.
const char kNoMemory[] = "zuPointsSelection: Not enough memory on GPU";

// A parser message: one that begins with ": " is led by the inPoints plug's name.
void showMessage(PointSetInput& input, const std::string& message) {
    // rfind with position 0 can only match at the very start, so this is a prefix test.
    if (message.rfind(": ", 0) == 0) input.show(message.c_str());
    else MGlobal::displayError(message.c_str());
}

// Maps each array name of the set to its ArrayKind, for the variable table and the condition
// parser. Any other array type becomes kOther, and so does a name whose check fails, because kind
// then stays kInvalid.
ArrayKinds arrayKindsOf(MFnArrayAttrsData& set) {
    ArrayKinds kinds;
    const MStringArray names = set.list();
    for (unsigned int i = 0; i < names.length(); ++i) {
        MFnArrayAttrsData::Type kind = MFnArrayAttrsData::kInvalid;
        set.checkArrayExist(names[i], kind);
        kinds[names[i].asChar()] = kind == MFnArrayAttrsData::kVectorArray   ? ArrayKind::kVector
                                   : kind == MFnArrayAttrsData::kDoubleArray ? ArrayKind::kDouble
                                   : kind == MFnArrayAttrsData::kIntArray    ? ArrayKind::kInt
                                                                             : ArrayKind::kOther;
    }
    return kinds;
}

// The colour stage's own array check: its messages name the node type, not the plug.
bool requireColourArray(PointSetInput& input, const char* name, MFnArrayAttrsData::Type kind,
                        const char* missing) {
    MFnArrayAttrsData::Type found = MFnArrayAttrsData::kInvalid;
    if (!input.set().checkArrayExist(name, found)) {
        MGlobal::displayError(missing);
        return false;
    }
    // An array that is present but of another type gets its own message, apart from the missing
    // one.
    if (found != kind) {
        MGlobal::displayError(MString("zuPointsSelection: invalid array type '") + name + "'");
        return false;
    }
    return true;
}

// What drawByColour makes on the device besides the tables uploaded before it: the random table
// and, drawing by vertex colour, the red colours, the corners and each of the n points' triangle.
unsigned long long colourDrawBytes(bool byVertexColour, const ColourDraw& colour, unsigned int n) {
    // For example, with kSelectionRandomTableSize 1000, 100 vertices, 600 corners (200 triangles)
    // and n = 50, drawing by vertex colour gives 4000 + 4 * (100 + 600 + 50) = 7000 bytes, and
    // drawing by inColor alone gives 4000.
    return 4ull * kSelectionRandomTableSize +
           (byVertexColour ? 4ull * (colour.vertexCount + colour.corners.size() + n) : 0);
}

// Fills the vertex-colour half of `colour` and uploads the points' (u, v) into `selection`. The
// steps run in order: mesh, triID, corners, memory check, colours, uv, triID range, upload. The
// memory check comes after readTriangleCorners because it needs the corner count. Any failing step
// returns before the colour tables are filled.
MStatus readVertexColourInputs(MDataBlock& block, const MObject& node, PointSetInput& input,
                               unsigned int n, SelectedPoints& selection, ColourDraw& colour) {
    MStatus status;
    MFnMesh mesh;
    if (!readInputMesh(block, node, S::inMesh, mesh)) return MS::kFailure;
    colour.vertexCount = static_cast<unsigned int>(mesh.numVertices());
    if (!requireColourArray(input, "triID", MFnArrayAttrsData::kIntArray, "zuPointsSelection: Points triID missing"))
        return MS::kFailure;
    const MIntArray triID = input.set().getIntData("triID");
    status = readTriangleCorners(mesh, colour.corners);
    if (!status) return status;
    // Each triangle takes three entries of corners.
    const unsigned int triangleCount = static_cast<unsigned int>(colour.corners.size() / 3);
    // The points' (u, v) as floats, with their transfer, and what the draw makes.
    if (!deviceMemoryFits(8ull * n + vectorTransferBytes(n) + colourDrawBytes(true, colour, n),
                          kNoMemory))
        return MS::kFailure;
    // With a null set name, getVertexColors reads the current colour set, and any vertex without a
    // colour reads as white.
    MColorArray colors;
    const MColor white(1, 1, 1, 1);
    status = mesh.getVertexColors(colors, nullptr, &white);
    STATUS_RETURN_ON_ERROR(status, "getting colorSet");
    // red is indexed by vertex, so the colours must number exactly one per vertex.
    if (colors.length() != colour.vertexCount) {
        MGlobal::displayError(MString("zuPointsSelection: the colour set gives ") +
                              static_cast<int>(colors.length()) + " colours for " +
                              static_cast<int>(colour.vertexCount) + " vertices");
        return MS::kFailure;
    }
    if (!requireColourArray(input, "uv", MFnArrayAttrsData::kVectorArray, "zuPointsSelection: Points UV missing"))
        return MS::kFailure;
    const MVectorArray uv = input.set().getVectorData("uv");
    // The triangle range is checked before the upload, so a mismatched mesh stops the stage before
    // anything reaches the device.
    if (firstTriangleOutOfRange(triID, triangleCount) >= 0) {
        MGlobal::displayError("zuPointsSelection: triID out of range, propably wrong inMesh input");
        return MS::kFailure;
    }
    // An empty uv array passes a null pointer with count 0. Otherwise the x, y, z doubles of the
    // MVectors are read in turn from the first one.
    status = showDeviceResult(selection.uploadSurfaceCoordinates((input.plugName() + ": 'uv'").asChar(),
                                                                 uv.length() ? &uv[0].x : nullptr, uv.length()));
    if (!status) return status;
    // Only the red channel of each vertex colour is kept.
    colour.triID = intsAsUnsigned(triID);
    colour.red.resize(colour.vertexCount);
    for (unsigned int v = 0; v < colour.vertexCount; ++v) colour.red[v] = colors[v].r;
    // Set last so that readInColor, which runs next, counts the vertex-colour tables in its memory
    // estimate.
    colour.hasVertexColor = true;
    return MS::kSuccess;
}

// A missing inColor is reported even when the point set is empty; the length check only applies
// when there are points.
MStatus readInColor(MDataBlock& block, const MObject& node, unsigned int n, ColourDraw& colour) {
    MStatus status;
    const MString plugName = MPlug(node, S::inColor).name();
    MDataHandle handle = block.inputValue(S::inColor, &status);
    MFnVectorArrayData fn;
    if (!status || !fn.setObject(handle.data())) {
        MGlobal::displayError(plugName + ": missing inColor input");
        return MS::kFailure;
    }
    const MVectorArray values = fn.array();
    // An empty point set selects nothing whatever its colours say.
    if (n == 0) return MS::kSuccess;
    if (values.length() != n) {
        MGlobal::displayError(plugName + ": array lenght differs from inPoints length");
        return MS::kFailure;
    }
    // The colours, and what the draw makes (the (u, v) of vertex colours are uploaded already).
    if (!deviceMemoryFits(4ull * n + colourDrawBytes(colour.hasVertexColor, colour, n),
                          "Not enough memory on GPU"))
        return MS::kFailure;
    // Only the x component of each inColor vector is kept, as a float.
    colour.inColor.resize(n);
    for (unsigned int i = 0; i < n; ++i) colour.inColor[i] = static_cast<float>(values[i].x);
    colour.hasColor = true;
    return MS::kSuccess;
}

// With both switches on, drawByColour receives both tables, and by its own rule the vertex colour
// takes precedence over inColor.
MStatus runColourStage(MDataBlock& block, const MObject& node, PointSetInput& input, unsigned int n,
                       SelectedPoints& selection) {
    const bool byVertexColor = block.inputValue(S::useVertexColor).asBool();
    const bool byInColor = block.inputValue(S::useInColor).asBool();
    if (!byVertexColor && !byInColor) return MS::kSuccess;
    ColourDraw colour;
    MStatus status;
    // The assignment keeps the failing status, so the caller gets the sub-step's own status back.
    if (byVertexColor && !(status = readVertexColourInputs(block, node, input, n, selection, colour))) return status;
    if (byInColor && !(status = readInColor(block, node, n, colour))) return status;
    return selection.drawByColour(colour) ? MS::kSuccess : MS::kFailure;
}

// Turns each element of the variables array (a name and three floats) into a ConditionVariable.
// buildVariableTable then checks them against the set's array kinds. Any component that is not
// finite stops the read, and a table error goes out through showMessage.
MStatus readVariables(MDataBlock& block, const MObject& node, PointSetInput& input, const ArrayKinds& kinds,
                      VariableTable& table) {
    MStatus status;
    MArrayDataHandle elements = block.inputArrayValue(S::variables, &status);
    STATUS_RETURN_ON_ERROR(status, "block.inputArrayValue(variables)");
    const unsigned int count = elements.elementCount();
    const MString nodeName = MFnDependencyNode(node).name();
    std::vector<ConditionVariable> list(count);
    // Elements are walked in the handle's order with next(), so i counts positions, not plug
    // indices.
    for (unsigned int i = 0; i < count; ++i, elements.next()) {
        MDataHandle element = elements.inputValue(&status);
        STATUS_RETURN_ON_ERROR(status, "variables.inputValue");
        list[i].name = element.child(S::varName).asString().asChar();
        MDataHandle valueHandle = element.child(S::varValue);  // the value lives in the handle
        // A reference into valueHandle's storage, which is why the handle is kept in a named
        // variable.
        const float3& value = valueHandle.asFloat3();
        for (int c = 0; c < 3; ++c) {
            if (!checkFinite(nodeName + ".variables[" + static_cast<int>(i) + "].varValue", value[c]))
                return MS::kFailure;
            list[i].value[c] = value[c];
        }
    }
    std::string message;
    if (buildVariableTable(list, kinds, table, message)) return MS::kSuccess;
    showMessage(input, message);
    return MS::kFailure;
}

// Writes the failed call and its error string to std::cerr, then hands the same status back.
MStatus readFailed(const MStatus& status, const char* call) {
    std::cerr << "ERROR: zuPointSelection: " << call << std::endl << status.errorString() << std::endl;
    return status;
}

// The n floats of one operand: a vector component, or an int or double array converted.
MStatus readOperand(MFnArrayAttrsData& set, const OperandArray& operand, unsigned int n,
                    std::vector<float>& values) {
    MStatus status;
    const MString name = operand.name.c_str();
    unsigned int length = 0;
    // A vector operand supplies one component of each vector, chosen by operand.element.
    if (operand.kind == ArrayKind::kVector) {
        const MVectorArray a = set.getVectorData(name, &status);
        if (!status) return readFailed(status, "getVectorData");
        length = a.length();
        // Values are converted only when the length matches. For example, with n = 3 and an array
        // of 4, values stays untouched and the check below reports the mismatch.
        if (length == n) {
            values.resize(n);
            for (unsigned int i = 0; i < n; ++i) values[i] = static_cast<float>(a[i][operand.element]);
        }
    } else if (operand.kind == ArrayKind::kDouble) {
        const MDoubleArray a = set.getDoubleData(name, &status);
        if (!status) return readFailed(status, "getDoubleData");
        length = a.length();
        if (length == n) {
            values.resize(n);
            for (unsigned int i = 0; i < n; ++i) values[i] = static_cast<float>(a[i]);
        }
    } else if (operand.kind == ArrayKind::kInt) {
        const MIntArray a = set.getIntData(name, &status);
        if (!status) return readFailed(status, "getIntData");
        length = a.length();
        if (length == n) {
            values.resize(n);
            for (unsigned int i = 0; i < n; ++i) values[i] = static_cast<float>(a[i]);
        }
    } else {
        // An operand of any other kind is refused.
        MGlobal::displayError("This should not happen");
        return MS::kFailure;
    }
    if (length != n) {
        MGlobal::displayError("zuPointsSelection: different input vector arrays lenght");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// An empty conditions string skips the stage; the variables have already been read by then. The
// first memory check covers the operand floats: 4 bytes per point per operand, so n = 1000 with 3
// operands needs 12000.
MStatus runConditionStage(MDataBlock& block, PointSetInput& input, const ArrayKinds& kinds,
                          const VariableTable& table, unsigned int n, SelectedPoints& selection) {
    const MString text = block.inputValue(S::conditions).asString();
    if (text.length() == 0) return MS::kSuccess;
    ConditionLists lists;
    std::string message;
    if (!parseConditions(text.asChar(), kinds, table, lists, message)) {
        showMessage(input, message);
        return MS::kFailure;
    }
    // Nothing to test on no points or no items; the parse still gave its messages.
    if (n == 0 || lists.empty()) return MS::kSuccess;
    if (!deviceMemoryFits(4ull * n * lists.operands.size(), "Not enough memory on GPU")) return MS::kFailure;
    // Operands are added in the order of lists.operands, which fixes each one's slot number.
    for (const OperandArray& operand : lists.operands) {
        std::vector<float> values;
        MStatus status = readOperand(input.set(), operand, n, values);
        if (!status) return status;
        selection.addOperand(std::move(values));
    }
    // The listed ids with their sort, each comparison's operands, operation and constants, and
    // the operands' addresses.
    const unsigned long long listBytes =
        4ull * lists.idToAdd.size() + sortScratchBytes(lists.idToAdd.size(), 4) +
        16ull * lists.operation.size() + sizeof(float*) * lists.operands.size();
    if (!deviceMemoryFits(listBytes, "Not enough memory on GPU")) return MS::kFailure;
    return selection.applyConditions(lists) ? MS::kSuccess : MS::kFailure;
}

// Off unless dotProdCondition is set. The direction must be finite and the range is clamped to
// [-1, 1]. The direction is then normalised before applyFacing, which deselects each point whose
// range + direction . normal is below zero.
MStatus runFacingStage(MDataBlock& block, const MObject& node, PointSetInput& input, unsigned int n,
                       SelectedPoints& selection) {
    if (!block.inputValue(S::dotProdCondition).asBool()) return MS::kSuccess;
    if (!input.requireArray("normal", MFnArrayAttrsData::kVectorArray,
                            ": Input array does not contain 'normal' attr. information, cannot check dotProd condition"))
        return MS::kFailure;
    const MVectorArray normals = input.set().getVectorData("normal");
    MDataHandle vectorHandle = block.inputValue(S::dotProdVector);  // the value lives in the handle
    const float3& vector = vectorHandle.asFloat3();
    float d[3] = {vector[0], vector[1], vector[2]};
    for (float component : d)
        if (!checkFinite(node, S::dotProdVector, component)) return MS::kFailure;
    float range = block.inputValue(S::dotProdRange).asFloat();
    if (!clampFinite(node, S::dotProdRange, -1.0f, 1.0f, range)) return MS::kFailure;
    // A direction too short to point anywhere leans on the y axis.
    double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
    if (length < 0.001) {
        d[1] = 1.0f;
        length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
    }
    // The normals as three floats each (12 bytes a point), plus their transfer.
    if (!deviceMemoryFits(12ull * n + vectorTransferBytes(n), kNoMemory)) return MS::kFailure;
    return showDeviceResult(selection.applyFacing((input.plugName() + ": 'normal'").asChar(),
                                                  normals.length() ? &normals[0].x : nullptr, normals.length(),
                                                  range, static_cast<float>(d[0] / length),
                                                  static_cast<float>(d[1] / length),
                                                  static_cast<float>(d[2] / length)));
}

MStatus setOutput(MDataBlock& block, const MObject& node, const MObject& attribute, const MObject& data,
                  const char* handleText) {
    return setOutputData(block, attribute, MPlug(node, attribute), data, handleText,
                         "handle.set(outPointsArray)\n");
}

}  // namespace

zuPointsSelection::~zuPointsSelection() = default;

void* zuPointsSelection::creator() { return new zuPointsSelection; }

// Both outputs are written by one call to select, whichever of them was asked for.
MStatus zuPointsSelection::compute(const MPlug& plug, MDataBlock& block) {
    if (plug != outPoints && plug != outPointsComplement) return MS::kUnknownParameter;
    return guardedCompute("zuPointsSelection", [&] { return select(block); });
}

MStatus zuPointsSelection::select(MDataBlock& block) {
    const MObject node = thisMObject();
    PointSetInput input(node, inPoints);
    MStatus status = input.read(block, ": please supply inPoints");
    if (!status) return status;
    if (!input.requireArray("pointID", MFnArrayAttrsData::kIntArray,
                            ": Input array does not contain pointID information"))
        return MS::kFailure;
    // The point count comes from pointID, and every other array must match it.
    const unsigned int n = input.set().getIntData("pointID").length();
    // Both outputs together hold every entry of every array.
    if (!input.checkAllLengths(n, "pointID")) return MS::kFailure;
    // One byte per point, for the selection itself.
    if (!deviceMemoryFits(n, kNoMemory)) return MS::kFailure;
    SelectedPoints selection(n);

    // applyConditions can select points by id again, so the condition stage can bring back points
    // the colour draw dropped. The facing stage only deselects.
    if (!(status = runColourStage(block, node, input, n, selection))) return status;
    const ArrayKinds kinds = arrayKindsOf(input.set());
    VariableTable table;
    if (!(status = readVariables(block, node, input, kinds, table))) return status;
    if (!(status = runConditionStage(block, input, kinds, table, n, selection))) return status;
    if (!(status = runFacingStage(block, node, input, n, selection))) return status;

    const std::vector<char> mask = selection.mask();
    MFnArrayAttrsData selected, complement;
    MObject selectedData = selected.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    MObject complementData = complement.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    // An empty skip list copies every array. Selected points are appended to outPoints and the
    // rest to outPointsComplement, each in input order.
    splitArraysByMask(selected, input.set(), MStringArray(), mask, complement);
    // outPoints is set first; a failure there returns before the complement is set.
    status = setOutput(block, node, outPoints, selectedData, "in handle = block.outputValue(outPoints).\n");
    if (!status) return status;
    return setOutput(block, node, outPointsComplement, complementData,
                     "in handle = block.outputValue(outPointsComplement).\n");
}

MStatus zuPointsSelection::initialize() {
    MStatus status;
    MFnTypedAttribute typed;
    MFnNumericAttribute numeric;
    status = createPointSetInput(inPoints);
    if (!status) return status;
    useVertexColor = numeric.create("useVertexColor", "uvc", MFnNumericData::kBoolean, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in useVertexColor.\n");
    numeric.setKeyable(true);
    if (!(status = createMeshInput(inMesh))) return status;
    useInColor = numeric.create("useInColor", "uic", MFnNumericData::kBoolean, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in useInColor.\n");
    numeric.setKeyable(true);
    if (!(status = createVectorArrayInput(inColor, "inColor", "ic"))) return status;
    conditions = typed.create("conditions", "c", MFnData::kString, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in 'conditions'\n");
    typed.setKeyable(false);
    varName = typed.create("varName", "vn", MFnData::kString, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in 'varName'\n");
    typed.setKeyable(false);
    varValue = numeric.create("varValue", "vv", MFnNumericData::k3Float, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in varValue.\n");
    numeric.setKeyable(true);
    dotProdCondition = numeric.create("dotProdCondition", "dpc", MFnNumericData::kBoolean, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in dotProdCondition.\n");
    numeric.setKeyable(true);
    dotProdVector = numeric.create("dotProdVector", "dpv", MFnNumericData::k3Float, 0, &status);
    STATUS_RETURN_ON_ERROR(status, "in dotProdVector.\n");
    numeric.setKeyable(true);
    dotProdRange = numeric.create("dotProdRange", "dpr", MFnNumericData::kFloat, 0.0, &status);
    STATUS_RETURN_ON_ERROR(status, "in dotProdRange.\n");
    numeric.setKeyable(true);
    // The same range that runFacingStage clamps to.
    numeric.setMin(-1.0);
    numeric.setMax(1.0);
    status = createCompoundArray(variables, "variables", "v", {&varName, &varValue}, false);
    if (!status) return status;
    // Both outputs are read-only, not stored and not keyable.
    for (MObject* output : {&outPoints, &outPointsComplement}) {
        *output = typed.create(output == &outPoints ? "outPoints" : "outPointsComplement",
                               output == &outPoints ? "op" : "opc", MFnData::kDynArrayAttrs,
                               MObject::kNullObj, &status);
        STATUS_RETURN_ON_ERROR(status, "in MFnData::kDynArrayAttrs.\n");
        typed.setWritable(false);
        typed.setStorable(false);
        typed.setKeyable(false);
    }
    // The same input list goes with both outputs.
    const std::initializer_list<const MObject*> inputs = {&inPoints, &conditions, &variables, &useVertexColor, &inMesh, &useInColor,
                         &inColor, &dotProdCondition, &dotProdVector, &dotProdRange};
    status = addAttributes({&inPoints, &useVertexColor, &inMesh, &useInColor, &inColor, &conditions,
                            &dotProdCondition, &dotProdVector, &dotProdRange, &variables, &outPoints},
                           inputs, outPoints);
    if (!status) return status;
    return addAttributes({&outPointsComplement}, inputs, outPointsComplement);
}
