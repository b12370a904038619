// Built-in commands over nodes, attributes, connections, time and plug-ins.
#include <maya/MGlobal.h>

#include <cmath>

#include "commands/CommandArgs.h"
#include "commands/CommandLanguage.h"
#include "commands/CommandRegistry.h"
#include "data/DataTypes.h"
#include "mesh/MeshData.h"
#include "graph/NumberRange.h"
#include "plugins/Plugins.h"
#include "graph/Scene.h"

using namespace mayahost;

namespace {

using Kind = Attribute::Kind;

// Parses text as a plug in the current scene; on failure, the parser's message becomes the
// command's error and false is returned.
bool findPlug(const char* command, const std::string& text, PlugRef& plug, MStatus& status) {
    std::string error;
    if (Scene::current().parsePlug(text, plug, error)) return true;
    status = commandError(command, error);
    return false;
}

// Returns null, and sets status to a command error, when no node has that name.
Node* findNode(const char* command, const std::string& name, MStatus& status) {
    Node* node = Scene::current().findNode(name);
    if (!node) status = commandError(command, "No object matches name: " + name);
    return node;
}

// Enums and every numeric type except the float and double ones count as whole-number types,
// booleans included.
bool isIntegral(const Attribute& a) {
    if (a.kind == Kind::Enum) return true;
    if (a.kind != Kind::Numeric) return false;
    switch (a.numericType) {
        case MFnNumericData::kFloat:
        case MFnNumericData::k2Float:
        case MFnNumericData::k3Float:
        case MFnNumericData::kDouble:
        case MFnNumericData::k2Double:
        case MFnNumericData::k3Double:
        case MFnNumericData::k4Double: return false;
        default: return true;
    }
}

// Whether a whole number fits the integer type that holds an integral attribute's values.
bool fitsItsType(const Attribute& a, double value) {
    // Enum values are checked against short here, so 40000 is rejected for an enum while it would
    // fit an int attribute.
    if (a.kind == Kind::Enum) return fitsIn<short>(value);
    switch (a.numericType) {
        // Any whole number passes for a boolean at this step.
        case MFnNumericData::kBoolean: return true;
        case MFnNumericData::kByte: return fitsIn<unsigned char>(value);
        case MFnNumericData::kChar: return fitsIn<char>(value);
        case MFnNumericData::kShort:
        case MFnNumericData::k2Short:
        case MFnNumericData::k3Short: return fitsIn<short>(value);
        // Every other integral numeric type is checked against int.
        default: return fitsIn<int>(value);
    }
}

MStatus reportFailure(const char* command, MStatus status) {
    // Success passes through unchanged; a failure is rewritten as an error that names this command
    // and carries the status's own text.
    if (status) return status;
    return commandError(command, status.errorString().asChar());
}

// One number from a setAttr argument: a number, a boolean word, or an enum field name. Empty
// when it is one, else what is wrong with it.
std::string parseValue(const PlugRef& plug, const std::string& text, double& value) {
    // Numbers are tried first, so an out-of-range number fails at once, and an enum field whose
    // name reads as a number can only be set through its value.
    switch (readNumber(text, value)) {
        case NumberRead::kNumber: return "";
        case NumberRead::kBeyondRange: return beyondRangeText(text);
        case NumberRead::kNotANumber: break;
    }
    const Attribute& a = *plug.attribute();
    if (a.kind == Kind::Numeric && a.numericType == MFnNumericData::kBoolean) {
        // Only boolean attributes accept these words: "on" sets 1 and "no" sets 0.
        for (const char* word : {"true", "on", "yes"})
            if (text == word) return value = 1, "";
        for (const char* word : {"false", "off", "no"})
            if (text == word) return value = 0, "";
    }
    // An enum field name gives that field's value; for a field "linear" with value 1, the text
    // "linear" sets 1.
    if (a.kind == Kind::Enum)
        for (auto& field : a.enumFields)
            if (field.first == text) return value = field.second, "";
    return "'" + text + "' is not a valid value for '" + plug.name() + "'";
}

MStatus setNumbers(const PlugRef& plug, const std::vector<std::string>& values) {
    const Attribute& a = *plug.attribute();
    // Numeric attributes take one value per component, so a double3 needs three values; enum,
    // time, angle and distance attributes take one.
    int count = a.kind == Kind::Numeric ? a.componentCount() : 1;
    if (int(values.size()) != count)
        return commandError("setAttr", "'" + plug.name() + "' takes " + std::to_string(count) + " value(s), " +
                                           std::to_string(values.size()) + " given");
    // Unused slots stay zero and are copied as zeros when the whole value is written.
    double numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const std::string wrong = parseValue(plug, values[i], numbers[i]);
        if (!wrong.empty()) return commandError("setAttr", wrong);
        // Integral values are range-checked before truncation toward zero, so "2.7" becomes 2 and
        // "-2.7" becomes -2, and an out-of-range text fails rather than wrapping.
        if (isIntegral(a)) {
            if (!fitsItsType(a, numbers[i]))
                return commandError("setAttr", "'" + values[i] + "' is out of the range of '" + plug.name() + "'");
            numbers[i] = std::trunc(numbers[i]);
        }
        // Clamping comes after truncation and uses each component's own index.
        numbers[i] = a.clamp(i, numbers[i]);
        // Time values are typed in the current UI unit and stored in seconds; describe converts
        // them back.
        if (a.kind == Kind::Time) numbers[i] = MTime(numbers[i], MTime::uiUnit()).as(MTime::kSeconds);
    }
    return reportFailure("setAttr", Scene::current().setValue(*plug.node, plug.path, [&](Slot& slot, int component) {
        // When a component index is given, only that component takes the parsed number; otherwise
        // all four stored numbers are replaced.
        if (component >= 0) slot.number[component] = numbers[0];
        else std::copy(numbers, numbers + 4, slot.number);
    }));
}

MStatus setData(const PlugRef& plug, std::shared_ptr<Data> data) {
    // The slot takes the shared pointer itself, so the plug and the caller hold the same data
    // object.
    return Scene::current().setValue(*plug.node, plug.path, [&](Slot& slot, int) { slot.data = data; });
}

// The value of an evaluated plug as a command result.
void describe(const PlugRef& plug, const Slot& slot, int component, CommandResult& result) {
    const Attribute& a = *plug.attribute();
    if (component >= 0) {
        // A single component's type follows its parent attribute, so a child of an integral
        // compound is returned as an int.
        const double held = a.heldValue(slot.number[component]);
        if (isIntegral(*a.parent)) return result.set(int(held));
        return result.set(held);
    }
    switch (a.kind) {
        case Kind::Numeric:
        case Kind::Enum: {
            int count = a.kind == Kind::Numeric ? a.componentCount() : 1;
            double held[4];
            for (int i = 0; i < count; ++i) held[i] = a.heldValue(slot.number[i]);
            // One integral value is returned as an int, one other value as a double, and several
            // values as a double array.
            if (count == 1 && isIntegral(a)) return result.set(int(held[0]));
            if (count == 1) return result.set(held[0]);
            return result.set(std::vector<double>(held, held + count));
        }
        // Converts the stored seconds back to the current UI unit, so a time set as 24 reads back
        // as 24 while that unit is unchanged.
        case Kind::Time: return result.set(MTime(slot.number[0], MTime::kSeconds).as(MTime::uiUnit()));
        case Kind::Angle:
        case Kind::Distance: return result.set(slot.number[0]);
        default: break;
    }
    if (auto m = std::dynamic_pointer_cast<MatrixData>(slot.data)) {
        std::vector<double> values;
        // Rows are flattened in order, so the result holds 16 doubles, with element [r][c] at
        // index 4*r + c.
        for (auto& row : m->value.matrix) values.insert(values.end(), row, row + 4);
        return result.set(values);
    }
    if (auto s = std::dynamic_pointer_cast<StringData>(slot.data)) return result.set(s->value);
    if (auto v = std::dynamic_pointer_cast<VectorArrayData>(slot.data)) {
        std::vector<double> values;
        // Each vector adds x, y and z in turn, giving three doubles per element.
        for (const MVector& p : *v->values) values.insert(values.end(), {p.x, p.y, p.z});
        return result.set(values);
    }
    if (auto set = std::dynamic_pointer_cast<ArrayAttrsData>(slot.data)) {
        // Indexed by each entry's kind, so this order must match ArrayAttrsData's kinds: none,
        // vector, double, int.
        static const char* kinds[] = {"none", "vector", "double", "int"};
        std::vector<std::string> arrays;
        for (auto& e : set->entries)
            arrays.push_back(e.name + " (" + kinds[e.kind] + ", " + std::to_string(e.size()) + ")");
        return result.set(arrays);
    }
    if (auto mesh = std::dynamic_pointer_cast<MeshData>(slot.data))
        return result.set("mesh: " + std::to_string(mesh->geometry.numVertices()) + " vertices, " +
                          std::to_string(mesh->geometry.numPolygons()) + " polygons");
    // An array attribute with no recognised data answers its element count; any other case leaves
    // result unset.
    if (a.array) return result.set(int(slot.elements.size()));
}

}  // namespace

MAYAHOST_BUILTIN_COMMAND(createNode, args, result) {
    CommandArgs parsed;
    MStatus status = CommandArgs::parse("createNode", args, {{"n", "name", 1}, {"p", "parent", 1}, {"ss", "skipSelect", 0}},
                                        parsed);
    if (!status) return status;
    if (parsed.positional.size() != 1) return commandError("createNode", "needs exactly one node type");
    Node* parent = nullptr;
    // The parent is resolved before creation, so a bad parent name fails without adding a node.
    if (parsed.has("parent") && !(parent = findNode("createNode", parsed.text("parent"), status))) return status;
    NodePtr node = Scene::current().createNode(parsed.positional[0], parsed.text("name"), parent, status);
    if (!node) return reportFailure("createNode", status);
    // Answers the name stored on the created node rather than the text given with -name.
    result.set(node->name);
    return MS::kSuccess;
}

MAYAHOST_BUILTIN_COMMAND(delete, args, result) {
    (void)result;
    if (args.length() == 0) return commandError("delete", "needs the names of the nodes to delete");
    // Deletes in argument order and stops at the first failure; nodes deleted before that failure
    // stay deleted.
    for (unsigned i = 0; i < args.length(); ++i) {
        MStatus status;
        Node* node = findNode("delete", args.asString(i).asChar(), status);
        if (!node) return status;
        status = Scene::current().deleteNode(*node);
        if (!status) return reportFailure("delete", status);
    }
    return MS::kSuccess;
}

MAYAHOST_BUILTIN_COMMAND(setAttr, args, result) {
    (void)result;
    CommandArgs parsed;
    MStatus status = CommandArgs::parse("setAttr", args, {{"type", "type", 1}}, parsed);
    if (!status) return status;
    if (parsed.positional.size() < 2) return commandError("setAttr", "needs a plug and a value");
    PlugRef plug;
    if (!findPlug("setAttr", parsed.positional[0], plug, status)) return status;
    // Writability is checked before any value is parsed, so an unwritable plug fails whatever
    // values are given.
    status = checkWritable(plug);
    if (!status) return reportFailure("setAttr", status);
    std::vector<std::string> values(parsed.positional.begin() + 1, parsed.positional.end());
    const Attribute& a = *plug.attribute();
    std::string type = parsed.text("type");
    // An array plug named without an element index, shown by a negative index on the last path
    // step, cannot be set.
    if (a.array && plug.path.back().index < 0) return commandError("setAttr", "'" + plug.name() + "' is an array: give an element index");
    if (a.kind == Kind::Typed && a.dataType == MFnData::kString) {
        if (values.size() != 1) return commandError("setAttr", "'" + plug.name() + "' takes one string");
        auto data = std::make_shared<StringData>();
        data->value = values[0];
        return reportFailure("setAttr", setData(plug, data));
    }
    if (a.kind == Kind::Matrix) {
        // Matrices need -type "matrix" and exactly 16 numbers, read row by row, so the sixth value
        // fills [1][1].
        if (type != "matrix" || values.size() != 16)
            return commandError("setAttr", "'" + plug.name() + "' takes -type \"matrix\" and 16 numbers");
        auto data = std::make_shared<MatrixData>();
        for (int i = 0; i < 16; ++i) {
            switch (readNumber(values[i], data->value.matrix[i / 4][i % 4])) {
                case NumberRead::kNumber: break;
                case NumberRead::kNotANumber:
                    return commandError("setAttr", "'" + values[i] + "' is not a number");
                case NumberRead::kBeyondRange:
                    return commandError("setAttr", beyondRangeText(values[i]));
            }
        }
        return reportFailure("setAttr", setData(plug, data));
    }
    // Any -type other than these four is rejected; the four are accepted but do not change how the
    // numbers are read.
    if (!type.empty() && type != "double2" && type != "double3" && type != "float2" && type != "float3")
        return commandError("setAttr", "'" + plug.name() + "' does not take -type \"" + type + "\"");
    // These kinds have no numeric form, so they fail here before reaching setNumbers.
    if (a.kind == Kind::Typed || a.kind == Kind::Compound || a.kind == Kind::Message)
        return commandError("setAttr", "'" + plug.name() + "' cannot be set from a command");
    return setNumbers(plug, values);
}

MAYAHOST_BUILTIN_COMMAND(getAttr, args, result) {
    if (args.length() != 1) return commandError("getAttr", "needs exactly one plug");
    PlugRef plug;
    MStatus status;
    if (!findPlug("getAttr", args.asString(0).asChar(), plug, status)) return status;
    // Evaluating first brings a computed plug's value up to date before its slot is read.
    status = Scene::current().evaluate(*plug.node, plug.path);
    if (!status) return commandError("getAttr", "the value of '" + plug.name() + "' could not be computed");
    // Stays -1 unless slotFor reports that the plug names one component.
    int component = -1;
    Slot* slot = Scene::current().slotFor(*plug.node, plug.path, &component);
    describe(plug, *slot, component, result);
    // getAttr always prints its answer, while currentTime prints only when running for a script.
    printResult(result);
    return MS::kSuccess;
}

MAYAHOST_BUILTIN_COMMAND(connectAttr, args, result) {
    (void)result;
    CommandArgs parsed;
    MStatus status = CommandArgs::parse("connectAttr", args, {{"f", "force", 0}}, parsed);
    if (!status) return status;
    if (parsed.positional.size() != 2) return commandError("connectAttr", "needs a source and a destination plug");
    PlugRef source, destination;
    if (!findPlug("connectAttr", parsed.positional[0], source, status) ||
        !findPlug("connectAttr", parsed.positional[1], destination, status))
        return status;
    // The -force flag is handed to the scene's connect as a plain boolean.
    return reportFailure("connectAttr", Scene::current().connect(source, destination, parsed.has("force")));
}

MAYAHOST_BUILTIN_COMMAND(disconnectAttr, args, result) {
    (void)result;
    if (args.length() != 2) return commandError("disconnectAttr", "needs a source and a destination plug");
    PlugRef source, destination;
    MStatus status;
    if (!findPlug("disconnectAttr", args.asString(0).asChar(), source, status) ||
        !findPlug("disconnectAttr", args.asString(1).asChar(), destination, status))
        return status;
    return reportFailure("disconnectAttr", Scene::current().disconnect(source, destination));
}

// currentTime [frame] sets the time in the current unit; currentTime -q answers it, and prints
// it in a script.
MAYAHOST_BUILTIN_COMMAND(currentTime, args, result) {
    CommandArgs parsed;
    MStatus status = CommandArgs::parse("currentTime", args, {{"q", "query", 0}, {"e", "edit", 0}}, parsed);
    if (!status) return status;
    // -edit is parsed, but only -query changes behaviour; a query answers the time in the current
    // UI unit.
    if (parsed.has("query")) {
        if (!parsed.positional.empty()) return commandError("currentTime", "-query takes no value");
        result.set(Scene::current().time().as(MTime::uiUnit()));
        if (runningForScript()) printResult(result);
        return MS::kSuccess;
    }
    double frame = 0;
    // Anything but exactly one positional value counts as not a number, so both no value and two
    // values fail with the same message.
    const NumberRead read = parsed.positional.size() == 1 ? readNumber(parsed.positional[0], frame)
                                                          : NumberRead::kNotANumber;
    if (read == NumberRead::kNotANumber) return commandError("currentTime", "needs a time, or -query");
    if (read == NumberRead::kBeyondRange)
        return commandError("currentTime", beyondRangeText(parsed.positional[0]));
    // The frame is read in the current UI unit by the double overload of viewFrame below.
    MGlobal::viewFrame(frame);
    result.set(frame);
    return MS::kSuccess;
}

MAYAHOST_BUILTIN_COMMAND(loadPlugin, args, result) {
    if (args.length() != 1) return commandError("loadPlugin", "needs one plug-in name or path");
    MStatus status = loadPlugin(args.asString(0).asChar());
    // Answers the argument exactly as given, not a resolved path.
    if (status) result.set(std::string(args.asString(0).asChar()));
    return status;
}

MAYAHOST_BUILTIN_COMMAND(unloadPlugin, args, result) {
    (void)result;
    if (args.length() != 1) return commandError("unloadPlugin", "needs one plug-in name");
    return unloadPlugin(args.asString(0).asChar());
}

MStatus MGlobal::viewFrame(const MTime& time) {
    Scene::current().setTime(time);
    return MS::kSuccess;
}

// Interprets the number in the current UI unit before setting the scene time.
MStatus MGlobal::viewFrame(double time) { return viewFrame(MTime(time, MTime::uiUnit())); }
