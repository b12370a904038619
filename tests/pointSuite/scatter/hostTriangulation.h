#pragma once
// Test meshes as the host triangulates them, in plain arrays, for the device tests of the
// scatter's stages (which cannot include the host interface).
#include <vector>

struct TriangulatedMesh {
    std::vector<float> points;            // x, y, z per vertex
    std::vector<unsigned int> triangles;  // the host's triangle vertex list (getTriangles order)
};

// shapes::grid(width, depth, nx, nz) and shapes::cube(size) of tests/shapes.h, triangulated.
TriangulatedMesh triangulatedGrid(float width, float depth, int nx, int nz);
TriangulatedMesh triangulatedCube(float size);
