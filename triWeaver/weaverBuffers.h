#pragma once
// The device buffers that the weaver's stages hand each other, for .cu files. All but the
// neighbour offsets live inside one weave.
#include <thrust/device_vector.h>

#include "common/deviceArrays.h"
#include "common/deviceResult.h"
#include "triWeaver/weaverDevice.h"
#include "triWeaver/weaverGeometry.h"

// The node's neighbour offset table on the device, one column per axis.
struct DeviceNeighbourOffsets::Columns {
    thrust::device_vector<short> x, y, z;
};

// The points to weave and the settings the kernels read.
struct WeaverPoints {
    thrust::device_vector<float> positions;  // x, y, z per point
    thrust::device_vector<float> normals;    // x, y, z per point, with useNormal only
    unsigned int count = 0;
    bool useNormal = false;
    float dotProdLimit = 0.0f;
    float radius = 1.0f;
    WeaverGrid grid;
};

// Triples of point indices, corners ascending, in lexicographic order.
struct DeviceTriples {
    thrust::device_vector<unsigned int> a, b, c;
    unsigned int count = 0;
};

// Sorts the edges (pointA, pointB) with their values by (pointA, pointB), stably: equal edges keep
// their order. The three vectors are replaced by their sorted versions. A failure is a failed
// launch.
DeviceResult sortEdges(thrust::device_vector<unsigned int>& pointA,
                       thrust::device_vector<unsigned int>& pointB,
                       thrust::device_vector<unsigned int>& value);

// Steps of the weaver (triangleCandidates.cu, triangleAcceptance.cu). Each answers a failure for
// a failed launch or a lack of memory (weaverMemoryFits).

// The triples proposed by all three of their corners among the points' nearest neighbours.
DeviceResult findKeptTriples(const WeaverPoints& points, const DeviceNeighbourOffsets& offsets,
                             DeviceTriples& kept);

// The kept triples whose circumcircle is small enough and holds none of their test points, with
// their sorted edges, on the host.
DeviceResult acceptTriangles(const WeaverPoints& points, const DeviceTriples& kept,
                             WovenTriangles& woven);
