/*
 * Builds test meshes from shapes::grid and shapes::cube through the host's MFnMesh and copies its
 * triangulation into plain arrays. Points become flat x, y, z floats, and triangles are
 * getTriangles' vertex list as given.
 */
#include "hostTriangulation.h"

#include <gtest/gtest.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>

#include "shapes.h"

namespace {

// Failed statuses are recorded as non-fatal test failures, so the function still returns what it
// copied. The per-polygon counts are dropped, leaving three vertex indices per triangle.
TriangulatedMesh triangulate(const shapes::Shape& shape) {
    MStatus status;
    MFnMesh fn(shapes::meshData(shape, &status));
    EXPECT_TRUE(status);
    MIntArray counts, vertices;
    EXPECT_TRUE(fn.getTriangles(counts, vertices));
    TriangulatedMesh mesh;
    for (const shapes::Point& p : shape.points)
        mesh.points.insert(mesh.points.end(), {p.x, p.y, p.z});
    for (unsigned int k = 0; k < vertices.length(); ++k) mesh.triangles.push_back(vertices[k]);
    return mesh;
}

}  // namespace

TriangulatedMesh triangulatedGrid(float width, float depth, int nx, int nz) {
    return triangulate(shapes::grid(width, depth, nx, nz));
}

TriangulatedMesh triangulatedCube(float size) { return triangulate(shapes::cube(size)); }
