// The weave's orchestration on the device: the points uploaded, the stages run in turn, and the
// device buffers released before the compute builds the mesh.
#include <gpu/thrust.h>
#include <thrust/copy.h>
#include <thrust/scan.h>

#include <algorithm>

#include "common/gpuServices.h"
#include "common/stageTimer.h"
#include "triWeaver/neighbourOffsets.h"
#include "triWeaver/weaverBuffers.h"

DeviceNeighbourOffsets::DeviceNeighbourOffsets() : columns(std::make_unique<Columns>()) {
    std::vector<short> x, y, z;
    for (const NeighbourOffset& offset : buildNeighbourOffsets()) {
        x.push_back(offset.dx);
        y.push_back(offset.dy);
        z.push_back(offset.dz);
    }
    columns->x.assign(x.begin(), x.end());
    columns->y.assign(y.begin(), y.end());
    columns->z.assign(z.begin(), z.end());
}

DeviceNeighbourOffsets::~DeviceNeighbourOffsets() = default;

DeviceResult weaverMemoryFits(unsigned long long bytes) {
    return checkDeviceMemory(bytes, "zuTriWeaver: Not enough memory on GPU");
}

namespace {

DeviceResult upload(const std::vector<float>& positions, const std::vector<float>& normals,
                    unsigned int count, const WeaveSettings& settings, WeaverPoints& device) {
    if (DeviceResult fits = weaverMemoryFits(4ull * (positions.size() + normals.size())); !fits)
        return fits;
    if (!positions.empty()) device.positions.assign(positions.begin(), positions.end());
    if (!normals.empty()) device.normals.assign(normals.begin(), normals.end());
    device.count = count;
    device.useNormal = settings.useNormal;
    device.dotProdLimit = std::min(1.0f, std::max(-1.0f, settings.dotProdLimit));
    device.radius = settings.radius;
    device.grid = settings.grid;
    return true;
}

}  // namespace

DeviceResult weaveTriangles(const std::vector<float>& positions, const std::vector<float>& normals,
                            unsigned int count, const WeaveSettings& settings,
                            const DeviceNeighbourOffsets& offsets, StageTimer& stage,
                            WovenTriangles& woven) {
    WeaverPoints device;
    if (DeviceResult uploaded = upload(positions, normals, count, settings, device); !uploaded)
        return uploaded;
    stage.next(nullptr);  // the device steps time their own stages
    DeviceTriples kept;
    if (DeviceResult found = findKeptTriples(device, offsets, kept); !found) return found;
    return acceptTriangles(device, kept, woven);
}

unsigned int numberMarkedPoints(const std::vector<int>& mask, std::vector<int>& newIndex) {
    const unsigned int count = static_cast<unsigned int>(mask.size());
    newIndex.assign(count, 0);
    if (count == 0) return 0;
    thrust::device_vector<int> deviceMask(mask.begin(), mask.end()), scanned(count);
    thrust::exclusive_scan(gpu::parallel, deviceMask.begin(), deviceMask.end(), scanned.begin());
    thrust::copy(scanned.begin(), scanned.end(), newIndex.begin());
    return static_cast<unsigned int>(newIndex[count - 1] + mask[count - 1]);
}
