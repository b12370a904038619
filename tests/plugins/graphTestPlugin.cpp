// A small plug-in the host tests drive: one node type with inputs and outputs of most kinds,
// and one command.
//
// testAdder
//   sum      = (input1 (+ or *) input2 + offset.xyz + weights[*]) * gain + bias.xyz
//              fails, after scribbling over its value, while "fail" is on
//   computes = how many times sum was computed (never computed itself: kUnknownParameter)
//   labelOut = "[" + label + "]" + ("+" or "*" after the mode)
//   scaled   = weights * gain, element by element with the same logical indices
//   points   = a point set of "count" points: position, velocity, normal (x, y, z by turns),
//              radius, id
//
// testEcho
//   kept      = value, written through the output handle's asDouble and marked clean through it
//   forgotten = value, left dirty by its compute (a node that forgets setClean)
//
// testWhole
//   intRead, shortRead, enumRead, boolRead, doubleRead = what the compute reads from the int,
//   short, enum, bool and double inputs (asInt, asShort, asShort, asBool, asDouble), as doubles
//   intAsDouble, shortAsDouble, enumAsDouble, boolAsDouble, boolAsInt, intAsFloat = the input
//   read the other way its name says
//
// graphEcho a b c  answers the arguments as a string array.
#include <maya/MArgList.h>
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>

#include <vector>

#include "data/HostText.h"

namespace {

// The expression is evaluated once and a failing status is returned from the enclosing function;
// the do/while(0) wrapper makes the macro a single statement, so it can be the unbraced body of
// the for loops below.
#define RETURN_IF_FAILED(expression)      \
    do {                                  \
        MStatus status_ = (expression);   \
        if (!status_) return status_;     \
    } while (0)

// The attribute MObjects are static and shared by every instance; only the compute counter belongs
// to each node.
class TestAdder : public MPxNode {
public:
    static const MTypeId id;
    static MObject input1, input2, offset, mode, label, fail, weights, settings, gain, bias, count;
    static MObject sum, computes, labelOut, scaled, points;

    static void* creator() { return new TestAdder; }

    static MStatus initialize() {
        // One function set is reused for many attributes, and each setter applies to the attribute
        // it created most recently, so every setMin, setKeyable or setArray call must come right
        // after its own create.
        MFnNumericAttribute numeric;
        input1 = numeric.create("input1", "i1", MFnNumericData::kDouble, 1.5);
        numeric.setMin(-10.0);
        numeric.setMax(10.0);
        numeric.setKeyable(true);
        input2 = numeric.create("input2", "i2", MFnNumericData::kInt, 2);
        // A point attribute has three float children, so the three-value setMin and setMax give
        // each child its own range: x in [-1, 1], y in [-2, 2], z in [-3, 3].
        offset = numeric.createPoint("offset", "off");
        numeric.setMin(-1.0, -2.0, -3.0);
        numeric.setMax(1.0, 2.0, 3.0);
        fail = numeric.create("fail", "fl", MFnNumericData::kBoolean, 0);
        numeric.setReadable(false);
        numeric.setHidden(true);
        numeric.setStorable(false);
        // An array attribute with sparse logical indices; computeSum and computeScaled walk only
        // the elements that exist.
        weights = numeric.create("weights", "w", MFnNumericData::kDouble, 0.0);
        numeric.setArray(true);
        // Not connectable, so count can only be set directly, never driven by another node.
        count = numeric.create("count", "cnt", MFnNumericData::kInt, 3);
        numeric.setMin(0.0);
        numeric.setConnectable(false);

        // gain and bias are never added on their own: they become children of settings, and adding
        // settings brings them along.
        gain = numeric.create("gain", "g", MFnNumericData::kDouble, 1.0);
        bias = numeric.createPoint("bias", "b");
        MFnCompoundAttribute compound;
        settings = compound.create("settings", "st");
        compound.addChild(gain);
        compound.addChild(bias);

        MFnEnumAttribute enumeration;
        mode = enumeration.create("mode", "md");
        enumeration.addField("add", 0);
        enumeration.addField("multiply", 1);
        enumeration.setDefault("add");

        MFnStringData text;
        MFnTypedAttribute typed;
        // The default is a string data object holding "none", so label has a value before anything
        // sets it.
        label = typed.create("label", "lb", MFnData::kString, text.create("none"));

        sum = numeric.create("sum", "s", MFnNumericData::kDouble, 0.0);
        // Each output is read-only and unstored, so its value only ever comes from compute.
        numeric.setWritable(false);
        numeric.setStorable(false);
        computes = numeric.create("computes", "cmp", MFnNumericData::kInt, 0);
        numeric.setWritable(false);
        numeric.setStorable(false);
        numeric.setHidden(true);
        scaled = numeric.create("scaled", "sc", MFnNumericData::kDouble, 0.0);
        numeric.setArray(true);
        // Needed for computeScaled, which fills this array through an MArrayDataBuilder.
        numeric.setUsesArrayDataBuilder(true);
        numeric.setWritable(false);
        numeric.setStorable(false);
        labelOut = typed.create("labelOut", "lo", MFnData::kString);
        typed.setWritable(false);
        typed.setStorable(false);
        points = typed.create("points", "pts", MFnData::kDynArrayAttrs);
        typed.setWritable(false);
        typed.setStorable(false);

        // Inputs come before outputs; gain and bias are missing from the list because settings
        // adds them.
        for (MObject* a : {&input1, &input2, &offset, &mode, &label, &fail, &weights, &settings, &count, &sum,
                           &computes, &labelOut, &scaled, &points})
            RETURN_IF_FAILED(addAttribute(*a));
        // settings covers gain and bias; label and count do not affect sum, and computes has no
        // dependency at all, so it only changes when sum is computed.
        for (MObject* in : {&input1, &input2, &offset, &mode, &fail, &weights, &settings})
            RETURN_IF_FAILED(attributeAffects(*in, sum));
        for (MObject* in : {&label, &mode}) RETURN_IF_FAILED(attributeAffects(*in, labelOut));
        for (MObject* in : {&weights, &settings}) RETURN_IF_FAILED(attributeAffects(*in, scaled));
        for (MObject* in : {&count, &input1, &offset}) RETURN_IF_FAILED(attributeAffects(*in, points));
        return MS::kSuccess;
    }

    // computes is not dispatched, so a request for it alone returns kUnknownParameter.
    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        if (plug == sum) return computeSum(block);
        if (plug == labelOut) return computeLabel(block);
        if (plug == scaled) return computeScaled(block);
        if (plug == points) return computePoints(block);
        return MS::kUnknownParameter;
    }

private:
    // With the defaults (input1 1.5, input2 2, mode add, zero offset, no weights, gain 1, zero
    // bias) the sum is (1.5 + 2) * 1 + 0 = 3.5; in multiply mode it is 1.5 * 2 = 3.0.
    MStatus computeSum(MDataBlock& block) {
        // The counter goes up before anything else, so a compute that then fails is counted too.
        block.outputValue(computes).set(++computeCount_);
        double a = block.inputValue(input1).asDouble();
        double b = block.inputValue(input2).asInt();
        // The enum is read as a short; 1 is "multiply" and any other value adds.
        double value = block.inputValue(mode).asShort() == 1 ? a * b : a + b;
        // The handle is kept in a named local so that the float3 reference below points into a
        // handle that is still alive.
        MDataHandle offsetHandle = block.inputValue(offset);
        const float3& o = offsetHandle.asFloat3();
        value += o[0] + o[1] + o[2];
        MArrayDataHandle elements = block.inputArrayValue(weights);
        // elementCount and next() walk the existing elements in order, whatever their logical
        // indices.
        for (unsigned i = 0; i < elements.elementCount(); ++i, elements.next())
            value += elements.inputValue().asDouble();
        MDataHandle group = block.inputValue(settings);
        MDataHandle biasHandle = group.child(bias);
        const float3& shift = biasHandle.asFloat3();
        value = value * group.child(gain).asDouble() + shift[0] + shift[1] + shift[2];
        // The output is overwritten with -999 but setClean is skipped and a failure returned, so
        // sum stays dirty and the next read computes again.
        if (block.inputValue(fail).asBool()) {
            block.outputValue(sum).set(-999.0);
            return mayahost::statusWithText(MS::kFailure, "testAdder: asked to fail");
        }
        block.outputValue(sum).set(value);
        block.setClean(sum);
        return MS::kSuccess;
    }

    MStatus computeLabel(MDataBlock& block) {
        // For label "none" in multiply mode the result is "[none]*".
        MString text = MString("[") + block.inputValue(label).asString() + "]";
        text += block.inputValue(mode).asShort() == 1 ? "*" : "+";
        block.outputValue(labelOut).set(text);
        block.setClean(labelOut);
        return MS::kSuccess;
    }

    MStatus computeScaled(MDataBlock& block) {
        double factor = block.inputValue(settings).child(gain).asDouble();
        MArrayDataHandle in = block.inputArrayValue(weights);
        // Sized to the input's element count; addElement keeps each input's logical index, so
        // weights[0] = 1 and weights[5] = 2 with gain 3 give scaled[0] = 3 and scaled[5] = 6.
        MArrayDataBuilder built(&block, scaled, in.elementCount());
        for (unsigned i = 0; i < in.elementCount(); ++i, in.next())
            built.addElement(in.elementIndex()).set(in.inputValue().asDouble() * factor);
        MArrayDataHandle out = block.outputArrayValue(scaled);
        // Setting the whole builder replaces the output array, so elements removed from weights
        // also disappear from scaled.
        RETURN_IF_FAILED(out.set(built));
        block.setClean(scaled);
        return MS::kSuccess;
    }

    MStatus computePoints(MDataBlock& block) {
        // If count is zero or less the loop never runs and each table is empty.
        int n = block.inputValue(count).asInt();
        double a = block.inputValue(input1).asDouble();
        MDataHandle offsetHandle = block.inputValue(offset);
        const float3& o = offsetHandle.asFloat3();
        MFnArrayAttrsData fn;
        MObject data = fn.create();
        MVectorArray position = fn.vectorArray("position");
        MVectorArray velocity = fn.vectorArray("velocity");
        MVectorArray normal = fn.vectorArray("normal");
        MDoubleArray radius = fn.doubleArray("radius");
        MIntArray ids = fn.intArray("id");
        // For i = 4 with input1 1.5 and zero offset: position (4, 6, 0), velocity (0, 1.5, -1.5),
        // normal (0, 1, 0) because 4 % 3 is 1, radius 2.5, id 40.
        for (int i = 0; i < n; ++i) {
            position.append(MVector(i + o[0], a * i + o[1], o[2]));
            velocity.append(MVector(0.0, a, -a));
            normal.append(MVector(i % 3 == 0, i % 3 == 1, i % 3 == 2));
            radius.append(0.5 * (i + 1));
            ids.append(10 * i);
        }
        RETURN_IF_FAILED(block.outputValue(points).set(data));
        block.setClean(points);
        return MS::kSuccess;
    }

    // Kept on the node, not in the data block, starting at 0 and never reset, so computes counts
    // every sum compute since the node was created.
    int computeCount_ = 0;
};

const MTypeId TestAdder::id(0x0012F100);
MObject TestAdder::input1, TestAdder::input2, TestAdder::offset, TestAdder::mode, TestAdder::label, TestAdder::fail,
    TestAdder::weights, TestAdder::settings, TestAdder::gain, TestAdder::bias, TestAdder::count, TestAdder::sum,
    TestAdder::computes, TestAdder::labelOut, TestAdder::scaled, TestAdder::points;

class TestEcho : public MPxNode {
public:
    static const MTypeId id;
    static MObject value, kept, forgotten;

    static void* creator() { return new TestEcho; }

    static MStatus initialize() {
        MFnNumericAttribute numeric;
        value = numeric.create("value", "v", MFnNumericData::kDouble, 1.0);
        kept = numeric.create("kept", "k", MFnNumericData::kDouble, 0.0);
        numeric.setWritable(false);
        forgotten = numeric.create("forgotten", "f", MFnNumericData::kDouble, 0.0);
        numeric.setWritable(false);
        for (MObject* a : {&value, &kept, &forgotten}) RETURN_IF_FAILED(addAttribute(*a));
        RETURN_IF_FAILED(attributeAffects(value, kept));
        return attributeAffects(value, forgotten);
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        // Both outputs share one path; outputValue is given the requested plug, so the write goes
        // to whichever one was asked for.
        if (plug != kept && plug != forgotten) return MS::kUnknownParameter;
        MDataHandle output = block.outputValue(plug);
        // asDouble returns a reference, so this assignment writes straight into the output handle.
        output.asDouble() = block.inputValue(value).asDouble();
        if (plug == kept) output.setClean();
        return MS::kSuccess;
    }
};

const MTypeId TestEcho::id(0x0012F101);
MObject TestEcho::value, TestEcho::kept, TestEcho::forgotten;

class TestWhole : public MPxNode {
public:
    static const MTypeId id;
    static MObject intIn, shortIn, enumIn, boolIn, doubleIn;

    // An output that holds what the compute reads from one input, one way.
    struct Read {
        // Used as both the long and short name of the output.
        const char* name;
        // A pointer to the static MObject, because the table is built during static
        // initialization, before initialize assigns the inputs.
        const MObject* input;
        double (*read)(const MDataHandle&);
        // Empty in the table and filled by initialize; compute matches the requested plug against
        // it.
        MObject output;
    };
    // The same table drives initialize and compute, so one new entry adds an output and its
    // compute together.
    static std::vector<Read> reads;

    static void* creator() { return new TestWhole; }

    static MStatus initialize() {
        MFnNumericAttribute numeric;
        intIn = numeric.create("int", "i", MFnNumericData::kInt, 0);
        shortIn = numeric.create("short", "s", MFnNumericData::kShort, 0);
        boolIn = numeric.create("bool", "b", MFnNumericData::kBoolean, 0);
        doubleIn = numeric.create("double", "d", MFnNumericData::kDouble, 0.0);
        MFnEnumAttribute enumeration;
        enumIn = enumeration.create("enum", "e");
        // The enum has the single field zero, its default.
        enumeration.addField("zero", 0);
        for (MObject* in : {&intIn, &shortIn, &enumIn, &boolIn, &doubleIn})
            RETURN_IF_FAILED(addAttribute(*in));
        for (Read& r : reads) {
            // The numeric function set created the inputs above too, so setWritable must follow
            // each create to reach this output.
            r.output = numeric.create(r.name, r.name, MFnNumericData::kDouble, 0.0);
            numeric.setWritable(false);
            RETURN_IF_FAILED(addAttribute(r.output));
            RETURN_IF_FAILED(attributeAffects(*r.input, r.output));
        }
        return MS::kSuccess;
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        // A linear search over the table; a plug that matches no entry falls through to
        // kUnknownParameter.
        for (Read& r : reads) {
            if (plug != r.output) continue;
            block.outputValue(r.output).set(r.read(block.inputValue(*r.input)));
            block.setClean(r.output);
            return MS::kSuccess;
        }
        return MS::kUnknownParameter;
    }
};

const MTypeId TestWhole::id(0x0012F102);
MObject TestWhole::intIn, TestWhole::shortIn, TestWhole::enumIn, TestWhole::boolIn,
    TestWhole::doubleIn;
std::vector<TestWhole::Read> TestWhole::reads = {
    {"intRead", &intIn, [](const MDataHandle& h) { return double(h.asInt()); }, {}},
    {"shortRead", &shortIn, [](const MDataHandle& h) { return double(h.asShort()); }, {}},
    {"enumRead", &enumIn, [](const MDataHandle& h) { return double(h.asShort()); }, {}},
    {"boolRead", &boolIn, [](const MDataHandle& h) { return h.asBool() ? 1.0 : 0.0; }, {}},
    {"doubleRead", &doubleIn, [](const MDataHandle& h) { return h.asDouble(); }, {}},
    {"intAsDouble", &intIn, [](const MDataHandle& h) { return h.asDouble(); }, {}},
    {"shortAsDouble", &shortIn, [](const MDataHandle& h) { return h.asDouble(); }, {}},
    {"enumAsDouble", &enumIn, [](const MDataHandle& h) { return h.asDouble(); }, {}},
    {"boolAsDouble", &boolIn, [](const MDataHandle& h) { return h.asDouble(); }, {}},
    {"boolAsInt", &boolIn, [](const MDataHandle& h) { return double(h.asInt()); }, {}},
    {"intAsFloat", &intIn, [](const MDataHandle& h) { return double(h.asFloat()); }, {}},
};

// graphEcho a b c gives {"a", "b", "c"}; with no arguments the result is an empty array.
class GraphEcho : public MPxCommand {
public:
    static void* creator() { return new GraphEcho; }
    MStatus doIt(const MArgList& args) override {
        // The result is cleared first, so only appended strings remain in it.
        clearResult();
        for (unsigned i = 0; i < args.length(); ++i) appendToResult(args.asString(i));
        return MS::kSuccess;
    }
};

}  // namespace

MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.0");
    // Registration stops at the first failure and returns its status; the later types and the
    // command are not registered.
    RETURN_IF_FAILED(plugin.registerNode("testAdder", TestAdder::id, TestAdder::creator, TestAdder::initialize));
    RETURN_IF_FAILED(plugin.registerNode("testEcho", TestEcho::id, TestEcho::creator, TestEcho::initialize));
    RETURN_IF_FAILED(
        plugin.registerNode("testWhole", TestWhole::id, TestWhole::creator, TestWhole::initialize));
    return plugin.registerCommand("graphEcho", GraphEcho::creator);
}

MStatus uninitializePlugin(MObject object) {
    MFnPlugin plugin(object);
    // Everything is removed in reverse order of registration, command first.
    RETURN_IF_FAILED(plugin.deregisterCommand("graphEcho"));
    RETURN_IF_FAILED(plugin.deregisterNode(TestWhole::id));
    RETURN_IF_FAILED(plugin.deregisterNode(TestEcho::id));
    return plugin.deregisterNode(TestAdder::id);
}
