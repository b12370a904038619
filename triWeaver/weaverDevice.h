#pragma once
// The weaver's device work as its compute calls it, in plain types: the neighbour offset table a
// node keeps on the device, the weave of a point set into triangles, and the numbering of the
// points the mesh keeps. Nothing here shows a message: a failure carries the error the compute
// shows.
#include <memory>
#include <vector>

#include "common/deviceResult.h"
#include "triWeaver/weaverGrid.h"

class StageTimer;

// The neighbour offset table (neighbourOffsets.h) on the device: a node makes it once, and each
// of its weaves reads it. Making it throws what the device allocation throws.
struct DeviceNeighbourOffsets {
    DeviceNeighbourOffsets();
    ~DeviceNeighbourOffsets();

    struct Columns;  // one device column per axis (weaverBuffers.h)
    std::unique_ptr<Columns> columns;
};

// What a weave reads besides the points.
struct WeaveSettings {
    bool useNormal = false;     // neighbours must have normals that agree to dotProdLimit
    float dotProdLimit = 0.0f;  // clamped to -1..1
    float radius = 1.0f;
    WeaverGrid grid;  // over the box and every point
};

// The accepted triangles on the host: three corners each (ascending, lexicographic order) and
// their 3T edges (a < b) sorted by (a, b), each with the index of its triangle.
struct WovenTriangles {
    std::vector<unsigned int> corners;
    std::vector<unsigned int> edgeA, edgeB, edgeT;
    unsigned int count() const { return static_cast<unsigned int>(corners.size() / 3); }
};

// A success when `bytes` more fit in the free device memory; otherwise a failure with the error
// "zuTriWeaver: Not enough memory on GPU".
DeviceResult weaverMemoryFits(unsigned long long bytes);

// Weaves the `count` points (positions x, y, z per point, as floats; normals likewise, read with
// useNormal only) on the device: the triples that all three of their corners propose among their
// nearest neighbours, and of those the triangles whose circumcircle is small enough and holds
// none of their test points, into `woven`. `stage` is the compute's timer in its upload stage:
// the weave ends that stage once the points are on the device and times its later steps itself.
// A failure is a lack of device memory or a failed launch.
DeviceResult weaveTriangles(const std::vector<float>& positions, const std::vector<float>& normals,
                            unsigned int count, const WeaveSettings& settings,
                            const DeviceNeighbourOffsets& offsets, StageTimer& stage,
                            WovenTriangles& woven);

// newIndex[k] = the number of marked points (non-zero mask entries) before point k, a running
// sum taken on the device; answers the number of marked points.
unsigned int numberMarkedPoints(const std::vector<int>& mask, std::vector<int>& newIndex);
