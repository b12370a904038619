#pragma once
// The vertex-colour layers of a node's mesh and where each of its points lies on the mesh, as
// the layer kernels read them: plain tables that the compute takes from what it read and the
// device side takes over. Without layers every table is empty.
#include <vector>

struct LayerTables {
    unsigned short count = 0;           // L: the layers in use
    unsigned int vertexCount = 0;       // V: the mesh's vertices
    std::vector<float> colors;          // RGBA per vertex per layer: entry (l * V + v) * 4 + c
    std::vector<unsigned int> corners;  // three vertex ids per triangle
    std::vector<unsigned int> triID;    // the triangle of each point
    std::vector<float> uv;              // u, v per point
};
