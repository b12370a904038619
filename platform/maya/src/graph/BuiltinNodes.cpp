// The node types the host itself provides: transform, mesh and time (the camera and the
// textures register from viewport/ and shading/).
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <cmath>
#include <limits>

#include "data/HostText.h"
#include "graph/Dag.h"
#include "data/DataTypes.h"
#include "dynamics/Dynamics.h"
#include "mesh/MeshData.h"
#include "graph/Registry.h"
#include "graph/Scene.h"
#include "shading/Texture2d.h"
#include "viewport/Camera.h"

namespace mayahost {

namespace {

// Defines the host's own transform, mesh and time node types, registers them together with the
// camera, shading and particle types, and supplies the local and world matrix helpers for DAG
// nodes. Each node class keeps its attribute handles in static MObjects that its initialize fills
// in, so compute, meshDataForNode and localMatrix rely on registration having run first. A
// transform's compute builds its local matrix from translate, rotate and scale.
// computeDagAttribute multiplies that local matrix by the parent's world matrix. The mesh's
// compute turns that world matrix into a world-space copy of its points and also derives an
// object-space bounding box. The time node reports the current scene time.
MStatus addAll(std::initializer_list<MObject*> attributes) {
    // Attributes are added in the order given, and the loop stops at the first failure, so the
    // ones before it stay added.
    for (MObject* a : attributes) {
        MStatus status = MPxNode::addAttribute(*a);
        if (!status) return status;
    }
    return MS::kSuccess;
}

// Builds a compound of three double children named name plus X, Y and Z, with short names brief
// plus x, y and z, all defaulting to value. For example, ("translate", "t") gives translateX/tx,
// translateY/ty and translateZ/tz under translate/t.
MObject createDouble3(const char* name, const char* brief, double value) {
    MFnNumericAttribute numeric;
    MObject children[3];
    const char* axes[] = {"X", "Y", "Z"};
    const char* briefAxes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        children[i] = numeric.create(MString(name) + axes[i], MString(brief) + briefAxes[i], MFnNumericData::kDouble, value);
    return numeric.create(name, brief, children[0], children[1], children[2]);
}

// Rotation about axis 0, 1 or 2, for a row vector multiplied on the left; a and b are the other
// two axes in cyclic order. Example: axis 2 gives a = 0 and b = 1, so at 90 degrees row 0 becomes
// (0, 1, 0) and the point (1, 0, 0) maps to (0, 1, 0).
MMatrix rotationAbout(int axis, double degrees) {
    double radians = degrees * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    MMatrix m;
    int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.matrix[a][a] = c;
    m.matrix[a][b] = s;
    m.matrix[b][a] = -s;
    m.matrix[b][b] = c;
    return m;
}

// ---- transform

class TransformNode : public MPxNode {
public:
    // Attribute handles shared by every instance, set once by initialize.
    static MObject translate, rotate, scale, matrix;

    static MStatus initialize() {
        translate = createDouble3("translate", "t", 0.0);
        rotate = createDouble3("rotate", "r", 0.0);
        scale = createDouble3("scale", "s", 1.0);
        MFnMatrixAttribute fnMatrix;
        matrix = fnMatrix.create("matrix", "m");
        // matrix is a pure output, never set directly and never saved, because compute always
        // derives it.
        fnMatrix.setWritable(false);
        fnMatrix.setStorable(false);
        MStatus status = addAll({&translate, &rotate, &scale, &matrix});
        if (!status) return status;
        // Any change to translate, rotate or scale dirties matrix.
        for (MObject* input : {&translate, &rotate, &scale}) attributeAffects(*input, matrix);
        // A new local matrix moves the transform in the world, and with it everything below.
        for (auto& a : inheritedAttributes(NodeKind::Transform))
            if (a.get() == worldMatrixAttribute()) attributeAffects(matrix, mayahost::objectFor(a));
        return status;
    }

    // Scale, then rotate about X, Y and Z (in degrees), then translate.
    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        // Only matrix is computed here; kUnknownParameter leaves every other plug to the host.
        if (plug != matrix) return MS::kUnknownParameter;
        const double* t = block.inputValue(translate).asDouble3();
        double r[3], s[3];
        for (int i = 0; i < 3; ++i) r[i] = block.inputValue(rotate).asDouble3()[i];
        for (int i = 0; i < 3; ++i) s[i] = block.inputValue(scale).asDouble3()[i];
        MMatrix m;
        for (int i = 0; i < 3; ++i) m.matrix[i][i] = s[i];
        // With row vectors, the leftmost factor applies first. Example: scale (2, 2, 2) with no
        // rotation and translate (1, 0, 0) sends the point (1, 0, 0) to (3, 0, 0).
        m = m * rotationAbout(0, r[0]) * rotationAbout(1, r[1]) * rotationAbout(2, r[2]);
        // Translation goes in the bottom row, matching the row-vector form used in setWorldMesh.
        for (int i = 0; i < 3; ++i) m.matrix[3][i] = t[i];
        block.outputValue(matrix).set(m);
        block.setClean(plug);
        return MS::kSuccess;
    }
};
MObject TransformNode::translate, TransformNode::rotate, TransformNode::scale, TransformNode::matrix;

// ---- mesh

class MeshNode : public MPxNode {
public:
    // All outputs depend on inMesh. boundingBox is a compound whose three double3 children are
    // written together.
    static MObject inMesh, outMesh, worldMesh, boundingBox, boundingBoxMin, boundingBoxMax, boundingBoxSize;

    static MStatus initialize() {
        MFnTypedAttribute typed;
        inMesh = typed.create("inMesh", "i", MFnData::kMesh);
        outMesh = typed.create("outMesh", "o", MFnData::kMesh);
        // These setters act on the attribute just created, so they apply to outMesh and leave
        // inMesh writable.
        typed.setWritable(false);
        typed.setStorable(false);
        worldMesh = typed.create("worldMesh", "w", MFnData::kMesh);
        // worldMesh is an array plug; compute only ever writes element 0.
        typed.setArray(true);
        typed.setWritable(false);
        typed.setStorable(false);
        boundingBoxMin = createDouble3("boundingBoxMin", "bbmn", 0.0);
        boundingBoxMax = createDouble3("boundingBoxMax", "bbmx", 0.0);
        boundingBoxSize = createDouble3("boundingBoxSize", "bbsz", 0.0);
        MFnCompoundAttribute compound;
        boundingBox = compound.create("boundingBox", "bb");
        for (MObject* child : {&boundingBoxMin, &boundingBoxMax, &boundingBoxSize}) compound.addChild(*child);
        compound.setWritable(false);
        compound.setStorable(false);
        MStatus status = addAll({&inMesh, &outMesh, &worldMesh, &boundingBox});
        if (!status) return status;
        for (MObject* output : {&outMesh, &worldMesh, &boundingBox}) attributeAffects(inMesh, *output);
        // worldMesh also depends on the inherited world matrix, so moving this shape or any parent
        // dirties the world-space copy.
        attributeAffects(mayahost::objectFor(std::const_pointer_cast<Attribute>(worldMatrixShared())), worldMesh);
        return MS::kSuccess;
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        MPlug top = plug;
        while (top.isChild() || top.isElement()) top = top.isElement() ? top.array() : top.parent();
        if (top == outMesh) {
            // outMesh carries the same data object as inMesh.
            block.outputValue(outMesh).set(block.inputValue(inMesh).data());
        } else if (top == worldMesh) {
            MStatus status = setWorldMesh(block);
            if (!status) return status;
        } else if (top == boundingBox) {
            setBoundingBox(block);
        } else {
            return MS::kUnknownParameter;
        }
        // The whole top-level attribute is marked clean, since each branch wrote all of its
        // children or elements.
        block.setClean(top);
        return MS::kSuccess;
    }

private:
    // Finds the inherited world matrix attribute among the Shape kind's attributes. It returns
    // null when that attribute is absent.
    static std::shared_ptr<const Attribute> worldMatrixShared() {
        for (auto& a : inheritedAttributes(NodeKind::Shape))
            if (a.get() == worldMatrixAttribute()) return a;
        return nullptr;
    }

    // Reads the mesh through outMesh rather than inMesh. It returns null when there is no data or
    // the data is not MeshData.
    std::shared_ptr<MeshData> currentMesh(MDataBlock& block) {
        return std::dynamic_pointer_cast<MeshData>(mayahost::hostObject(block.inputValue(outMesh).data()));
    }

    // The mesh with its points moved into world space. Fails with a message, the previous value
    // kept, when the world matrix takes a point beyond what a float holds.
    MStatus setWorldMesh(MDataBlock& block) {
        // Stays a null object when there is no mesh, so element 0 is then set to empty.
        MObject value;
        if (auto mesh = currentMesh(block)) {
            // The points are moved on a clone, leaving the object-space mesh held by outMesh as it
            // was.
            auto world = std::static_pointer_cast<MeshData>(mesh->clone());
            MMatrix m = worldMatrix(*nodeOf(*this));
            std::vector<MeshPoint> points = world->geometry.points();
            for (MeshPoint& p : points) {
                double x = p.x, y = p.y, z = p.z;
                // Each point is multiplied as a row vector, with row 3 adding the translation. The
                // fourth column is not used.
                p.x = float(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]);
                p.y = float(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]);
                p.z = float(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
            }
            // On failure, worldMesh is not rewritten, which is how the previous value is kept.
            if (!world->geometry.setPoints(std::move(points))) {
                const std::string message = nodeOf(*this)->name + ".worldMesh: the world matrix moves points beyond the float range";
                MGlobal::displayError(message.c_str());
                return mayahost::statusWithText(MS::kFailure, message.c_str());
            }
            value = mayahost::objectFor(std::shared_ptr<Data>(world));
        }
        MArrayDataHandle array = block.outputArrayValue(worldMesh);
        MArrayDataBuilder builder = array.builder();
        builder.addElement(0).set(value);
        return array.set(builder);
    }

    // Object-space bounds of the mesh's points; all zero for an empty mesh.
    void setBoundingBox(MDataBlock& block) {
        // Zero defaults give a zero box and size when the mesh is missing or has no vertices.
        double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
        auto mesh = currentMesh(block);
        if (mesh && mesh->geometry.numVertices() > 0) {
            // low starts at the largest double and high at its negation, so the first point
            // replaces both.
            for (int i = 0; i < 3; ++i) low[i] = std::numeric_limits<double>::max(), high[i] = -low[i];
            for (const MeshPoint& p : mesh->geometry.points()) {
                double c[3] = {p.x, p.y, p.z};
                // Example: the points (1, 2, 3) and (-1, 0, 5) give low (-1, 0, 3), high (1, 2, 5)
                // and size (2, 2, 2).
                for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], c[i]), high[i] = std::max(high[i], c[i]);
            }
        }
        MDataHandle box = block.outputValue(boundingBox);
        box.child(boundingBoxMin).set3Double(low[0], low[1], low[2]);
        box.child(boundingBoxMax).set3Double(high[0], high[1], high[2]);
        box.child(boundingBoxSize).set3Double(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
    }
};
MObject MeshNode::inMesh, MeshNode::outMesh, MeshNode::worldMesh, MeshNode::boundingBox, MeshNode::boundingBoxMin,
    MeshNode::boundingBoxMax, MeshNode::boundingBoxSize;

// ---- time

class TimeNode : public MPxNode {
public:
    static MObject outTime;

    static MStatus initialize() {
        MFnUnitAttribute unit;
        // Output-only time value, read fresh from the current scene on each compute.
        outTime = unit.create("outTime", "o", MFnUnitAttribute::kTime, 0.0);
        unit.setWritable(false);
        unit.setStorable(false);
        return addAttribute(outTime);
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override {
        if (plug != outTime) return MS::kUnknownParameter;
        block.outputValue(outTime).set(Scene::current().time());
        block.setClean(plug);
        return MS::kSuccess;
    }
};
MObject TimeNode::outTime;

// Fills in a NodeType whose creator makes a new T, and hands it to the registry together with
// T::initialize.
template <class T>
void registerBuiltin(const char* name, unsigned id, NodeKind kind, MFn::Type apiType) {
    auto type = std::make_shared<NodeType>();
    type->name = name;
    type->id = MTypeId(id);
    type->kind = kind;
    type->apiType = apiType;
    type->creator = [] { return new T; };
    Registry::instance().registerType(type, &T::initialize);
}

}  // namespace

void registerBuiltinTypes() {
    // The static flag turns every call after the first into a no-op, so no type is registered
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    // Ids from the range the host keeps for itself.
    registerBuiltin<TransformNode>("transform", 0x4000001, NodeKind::Transform, MFn::kTransform);
    registerBuiltin<MeshNode>("mesh", 0x4000002, NodeKind::Shape, MFn::kMesh);
    registerBuiltin<TimeNode>("time", 0x4000003, NodeKind::Depend, MFn::kTime);
    // The camera, shading and particle types register after the three built-ins.
    registerCameraType();
    registerShadingTypes();
    registerParticleType();
}

// Returns null for anything that is not a mesh node. Otherwise it evaluates outMesh first, so the
// returned data is current, then reads the top-level slot named by the path.
std::shared_ptr<MeshData> meshDataForNode(const MObject& object) {
    Node* node = nodeOf(object);
    if (!node || node->type->apiType != MFn::kMesh) return nullptr;
    PlugPath path = pathOf(mayahost::hostObject(MeshNode::outMesh) ? attributeOf(MeshNode::outMesh) : nullptr);
    Scene::current().evaluate(*node, path);
    return std::dynamic_pointer_cast<MeshData>(node->slot(path[0].attribute).data);
}

// ---- DAG

const Attribute* worldMatrixAttribute() {
    // Looked up by long name in the Transform kind's inherited attributes on the first call and
    // then cached. It stays null if that attribute is absent.
    static const Attribute* world = [] {
        for (auto& a : inheritedAttributes(NodeKind::Transform))
            if (a->longName == "worldMatrix") return a.get();
        return static_cast<Attribute*>(nullptr);
    }();
    return world;
}

// Non-transform nodes, shapes included, contribute the identity. So does a transform whose matrix
// slot holds no MatrixData after evaluation.
MMatrix localMatrix(Node& node) {
    if (node.type->kind != NodeKind::Transform) return MMatrix();
    const Attribute* matrix = attributeOf(TransformNode::matrix);
    Scene::current().evaluate(node, pathOf(matrix));
    auto data = std::dynamic_pointer_cast<MatrixData>(node.slot(matrix).data);
    return data ? data->value : MMatrix();
}

// Evaluates element 0 of worldMatrix, which is the only element computeDagAttribute writes. It
// returns the identity for non-DAG nodes and when that element has no matrix.
MMatrix worldMatrix(Node& node) {
    const Attribute* world = worldMatrixAttribute();
    if (!node.type->isDag()) return MMatrix();
    Scene::current().evaluate(node, pathOf(world, 0));
    auto& elements = node.slot(world).elements;
    auto element = elements.find(0);
    auto data = element == elements.end() ? nullptr : std::dynamic_pointer_cast<MatrixData>(element->second.data);
    return data ? data->value : MMatrix();
}

// Made from the parent's world matrix plug, so that a change above reaches every node below
// through the graph and a deep hierarchy evaluates one level at a time.
bool computeDagAttribute(Node& node, const Attribute* attribute) {
    // Returning false tells the caller that this attribute is not a DAG world matrix to be handled
    // here.
    if (attribute != worldMatrixAttribute() || !node.type->isDag()) return false;
    auto data = std::make_shared<MatrixData>();
    // Local comes first, then the parent's world. Example: a parent translated by (5, 0, 0) and a
    // child translated by (1, 0, 0) give the child a world translation of (6, 0, 0). A shape's
    // world equals its parent's.
    data->value = node.parent ? localMatrix(node) * worldMatrix(*node.parent) : localMatrix(node);
    node.slot(attribute).elements[0].data = data;
    return true;
}

}  // namespace mayahost
