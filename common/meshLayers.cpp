/*
 * Reads a node's mesh colour layers and point triangles in a fixed order, then hands them to the
 * device side as LayerTables. readMeshLayers fills a MeshLayers; takeTables then moves its vectors
 * out, which leaves the moved tables of that MeshLayers in a moved-from state.
 */
#include "common/meshLayers.h"

#include <maya/MDataHandle.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

#include "common/deviceMemory.h"
#include "common/pointSetInput.h"
#include "common/statusCheck.h"

LayerTables MeshLayers::takeTables() {
    return {layers.count, layers.vertexCount, std::move(layers.colors), std::move(triangles.corners),
            std::move(triangles.triID), std::move(triangles.uv)};
}

MStatus readMeshLayers(MDataBlock& block, const MObject& node, PointSetInput& input, unsigned int n,
                       const MeshLayerRules& rules, const std::function<MStatus(unsigned int)>& readSettings,
                       DeviceMemoryTally& memory, MeshLayers& read, const std::function<MStatus()>& beforeColors) {
    MStatus status;
    MDataHandle meshHandle = block.inputValue(rules.mesh, &status);
    STATUS_RETURN_ON_ERROR(status, "getting inMesh");
    // A failed setObject (no mesh, or not a usable one) leaves hasMesh false instead of failing
    // the compute; only a rule with meshMissing turns it into an error.
    read.hasMesh = read.mesh.setObject(meshHandle.asMesh()) == MS::kSuccess;
    if (!read.hasMesh && rules.meshMissing) {
        MGlobal::displayError(MPlug(node, rules.mesh).name() + rules.meshMissing);
        return MS::kFailure;
    }
    VertexColorLayers& layers = read.layers;
    if (read.hasMesh) {
        status = countVertexColorLayers(block, rules.elements, rules.elementsName, read.mesh, layers);
        if (!status) return status;
    }
    if (layers.count > 0 || rules.needsTriangles) {
        status = readPointTriangles(input, read.mesh, n, ": Points triID missing", rules.uvMissing, rules.uvLedByPlug,
                                    read.triangles);
        if (!status) return status;
    }
    // readSettings gets the layer count so it reads exactly that many settings elements; without
    // layers it is not called.
    if (layers.count > 0 && !(status = readSettings(layers.count))) return status;
    // beforeColors runs even when there are no layers, but the memory check and the colour read
    // below do not.
    if (beforeColors && !(status = beforeColors())) return status;
    if (layers.count == 0) return MS::kSuccess;
    // For example, with bytesPerLayer 8 and 3 layers, 24 bytes join the colour bytes, plus the
    // triangles' bytes when they travel with the colours.
    const unsigned long long bytes = layers.colorBytes() + static_cast<unsigned long long>(rules.bytesPerLayer) * layers.count +
                                     (rules.trianglesWithColors ? read.triangles.bytes() : 0);
    if (!memory.fits(bytes, "Not enough memory on GPU for color sets")) return MS::kFailure;
    return readVertexColors(read.mesh, rules.unsetColor, rules.nodeName, layers);
}
