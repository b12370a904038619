/*
 * Copies mesh data by copying its geometry. It also resolves an MObject to mesh data when the
 * object holds mesh data directly or is a mesh node, and yields null otherwise.
 */
#include "mesh/MeshData.h"

namespace mayahost {

std::shared_ptr<Data> MeshData::clone() const { return std::make_shared<MeshData>(geometry); }

std::shared_ptr<MeshData> resolveMeshData(const MObject& object) {
    const std::shared_ptr<HostObject>& host = mayahost::hostObject(object);
    if (!host) return nullptr;
    switch (host->apiType()) {
        case MFn::kMeshData:
            return hostCast<MeshData>(host);
        case MFn::kMesh:
            // A mesh node is looked up through meshDataForNode rather than cast.
            return meshDataForNode(object);
        default:
            return nullptr;
    }
}

}  // namespace mayahost
