/*
 * Reads a mesh's data into flat host tables for device work: triangle corner ids, object-space
 * vertex positions, colour-set layers with their per-layer settings, and each point's triangle and
 * uv. countVertexColorLayers fixes the vertex count and the layer count, and readLayerSettings and
 * readVertexColors then work through that many layers. readPointTriangles checks each point's
 * triID and uv against the point count and against the triangles it reads from the mesh. Each
 * reader stops at its first failure and returns its status. Settings and colours that are not
 * finite are refused with a message that names the layer.
 */
#include "common/vertexColorLayers.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MColorArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/inputChecks.h"
#include "common/pointSetInput.h"
#include "common/statusCheck.h"

// getTriangles gives the triangle count of each polygon and three vertex ids per triangle, polygon
// by polygon; only the ids are kept. For example, a quad and a triangle give counts [2, 1] and 9
// ids, so triangle t holds corners 3t to 3t + 2.
MStatus readTriangleCorners(const MFnMesh& mesh, std::vector<unsigned int>& corners) {
    MIntArray counts, vertices;
    STATUS_RETURN_ON_ERROR(mesh.getTriangles(counts, vertices), "meshFn.getTriangles");
    // The size is rounded down to a multiple of three, so a trailing partial triangle would be
    // dropped.
    corners.resize(vertices.length() / 3 * 3);
    for (size_t i = 0; i < corners.size(); ++i)
        corners[i] = static_cast<unsigned int>(vertices[static_cast<unsigned int>(i)]);
    return MS::kSuccess;
}

// Three floats per vertex, x, y, z, in object space; the point's w is dropped.
MStatus readMeshPoints(const MFnMesh& mesh, std::vector<float>& points) {
    MFloatPointArray vertices;
    STATUS_RETURN_ON_ERROR(mesh.getPoints(vertices, MSpace::kObject), "meshFn.getPoints");
    points.resize(3ull * vertices.length());
    for (unsigned int i = 0; i < vertices.length(); ++i) {
        points[3ull * i] = vertices[i].x;
        points[3ull * i + 1] = vertices[i].y;
        points[3ull * i + 2] = vertices[i].z;
    }
    return MS::kSuccess;
}

MStatus countVertexColorLayers(MDataBlock& block, const MObject& elements, const char* elementsName,
                               const MFnMesh& mesh, VertexColorLayers& layers) {
    MStatus status;
    layers.vertexCount = static_cast<unsigned int>(mesh.numVertices(&status));
    STATUS_RETURN_ON_ERROR(status, "meshPointsCount");
    STATUS_RETURN_ON_ERROR(mesh.getColorSetNames(layers.names), "getColorSetNames");
    MArrayDataHandle array = block.inputArrayValue(elements, &status);
    STATUS_RETURN_ON_ERROR(status, std::string("block.inputArrayValue(") + elementsName + ")");
    const unsigned int elementCount = array.elementCount(&status);
    STATUS_RETURN_ON_ERROR(status, "influencesCount = influenceDataHandle.elementCount");
    // The layer count is the smaller of the settings elements present and the mesh's colour sets,
    // capped to fit the unsigned short. For example, 4 elements and 2 colour sets give 2 layers:
    // the first two names from getColorSetNames.
    const unsigned int count = std::min(elementCount, layers.names.length());
    layers.count = static_cast<unsigned short>(std::min(count, 65535u));
    return MS::kSuccess;
}

// Elements are visited by physical position 0 to count - 1 with jumpToArrayElement, so sparse
// logical indices are taken in order without gaps. The first failing jump, read or callback stops
// the walk.
MStatus forEachArrayElement(MDataBlock& block, const MObject& elements, unsigned int count,
                            const std::function<MStatus(unsigned int, MDataHandle&)>& read) {
    MStatus status;
    MArrayDataHandle array = block.inputArrayValue(elements, &status);
    if (!status) return status;
    for (unsigned int l = 0; l < count; ++l) {
        status = array.jumpToArrayElement(l);
        if (!status) return status;
        MDataHandle element = array.inputValue(&status);
        if (!status) return status;
        status = read(l, element);
        if (!status) return status;
    }
    return MS::kSuccess;
}

// Appends one entry per layer to settings and never clears it. The weight is checked finite before
// clamping, because a NaN would fail both comparisons and quietly become 0. The factor, when
// given, is checked but not clamped.
MStatus readLayerSettings(MDataBlock& block, const MObject& node, const MObject& elements, const MObject& type,
                          const MObject& weight, const MObject* factor, unsigned int count,
                          LayerSettings& settings) {
    const MString elementsName = MPlug(node, elements).name();
    return forEachArrayElement(block, elements, count, [&](unsigned int l, MDataHandle& element) {
        // The lead uses l, the physical position, which can differ from the element's logical
        // index in a sparse array.
        const MString lead = elementsName + "[" + static_cast<int>(l) + "].";
        const short typeValue = element.child(type).asShort();
        const float weightValue = element.child(weight).asFloat();
        if (factor) {
            const float factorValue = element.child(*factor).asFloat();
            if (!checkFinite(lead + MFnAttribute(*factor).name(), factorValue)) return MStatus(MS::kFailure);
            settings.factors.push_back(factorValue);
        }
        if (!checkFinite(lead + MFnAttribute(weight).name(), weightValue)) return MStatus(MS::kFailure);
        // The type is clamped to 0 or 1, and the weight to the range 0 to 1. For example, type 3
        // becomes 1, weight -0.5 becomes 0, and weight 1.7 becomes 1.
        settings.types.push_back(typeValue < 0 ? 0 : (typeValue > 1 ? 1 : typeValue));
        settings.weights.push_back(weightValue > 0.0f ? (weightValue < 1.0f ? weightValue : 1.0f) : 0.0f);
        return MStatus(MS::kSuccess);
    });
}

MStatus readVertexColors(const MFnMesh& mesh, const MColor& unsetColor, const char* nodeName,
                         VertexColorLayers& layers) {
    const unsigned int vertices = layers.vertexCount;
    // The table is sized for all layers up front, and out walks it layer by layer, vertex by
    // vertex. With 100 vertices, vertex 2 of layer 1 starts at (100 + 2) * 4 = 408.
    layers.colors.resize(static_cast<size_t>(layers.count) * vertices * 4);
    float* out = layers.colors.data();
    for (unsigned int l = 0; l < layers.count; ++l) {
        const MString& name = layers.names[l];
        MColorArray colors;
        // unsetColor fills vertices that have no colour in this set, so one entry per vertex is
        // expected; any other length is refused.
        MStatus status = mesh.getVertexColors(colors, &name, &unsetColor);
        STATUS_RETURN_ON_ERROR(status, "getting colorSet");
        const MString lead = MString(nodeName) + ": colour set '" + name + "'";
        if (colors.length() != vertices) {
            MGlobal::displayError(lead + " has " + static_cast<int>(colors.length()) +
                                  " colours for " + static_cast<int>(vertices) + " vertices");
            return MS::kFailure;
        }
        for (unsigned int v = 0; v < vertices; ++v) {
            const MColor& c = colors[v];
            if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) ||
                !std::isfinite(c.a)) {
                MGlobal::displayError(lead + ": the colour of vertex " + static_cast<int>(v) +
                                      " is not finite");
                return MS::kFailure;
            }
            *out++ = c.r, *out++ = c.g, *out++ = c.b, *out++ = c.a;
        }
    }
    return MS::kSuccess;
}

// Both triID and uv must exist and have n entries each. uv keeps two components per point as
// floats, and triID is stored unsigned only after every id passes the check against the mesh's
// triangles.
MStatus readPointTriangles(PointSetInput& input, const MFnMesh& mesh, unsigned int n,
                           const char* triIdMissing, const char* uvMissing, bool uvLedByPlug,
                           PointTriangles& triangles, const char* reference) {
    if (!input.requireArray("triID", MFnArrayAttrsData::kIntArray, triIdMissing)) return MS::kFailure;
    if (!input.requireArray("uv", MFnArrayAttrsData::kVectorArray, uvMissing, uvLedByPlug))
        return MS::kFailure;
    const MIntArray triID = input.set().getIntData("triID");
    const MVectorArray uv = input.set().getVectorData("uv");
    if (!input.checkLength("triID", triID.length(), n, reference) ||
        !input.checkLength("uv", uv.length(), n, reference))
        return MS::kFailure;
    // The triangle count used by the id check comes from these corners, so they must be read
    // first; corners stay filled even if a later check fails.
    MStatus status = readTriangleCorners(mesh, triangles.corners);
    if (!status) return status;
    if (!input.checkTriangleIds(triID, triangles.triangleCount())) return MS::kFailure;
    if (!vectorsAsFloats(input.plugName() + ": 'uv'", uv, 2, triangles.uv)) return MS::kFailure;
    triangles.triID = intsAsUnsigned(triID);
    return MS::kSuccess;
}
