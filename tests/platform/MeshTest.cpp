// Meshes: triangulation, colour and UV sets, primitives, OBJ and PLY files, bad indices.
#include <gtest/gtest.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshPolygon.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mesh/MeshData.h"
#include "mesh/MeshPrimitives.h"
#include "mesh/ObjFile.h"
#include "mesh/PlyFile.h"
#include "mesh/PlyPointSet.h"

using namespace mayahost;
namespace fs = std::filesystem;

namespace {

// Point in a polygon's own 2D coordinates; the tests check triangle areas and windings here rather
// than on the embedded mesh points.
struct Vec2 {
    double x, y;
};

// Builds a one-object mesh from flat arrays: counts[f] corners per face, read in order from
// connects. Failures from fn.create reach `status`, e.g. a connect past the last point or a
// two-corner face, which OutOfRangeIndicesFail relies on.
MObject makeMesh(const std::vector<MeshPoint>& points, const std::vector<int>& counts,
                 const std::vector<int>& connects, MStatus* status = nullptr) {
    MFloatPointArray vertices;
    for (const MeshPoint& p : points) vertices.append(p.x, p.y, p.z);
    MIntArray countArray(counts.data(), counts.size()),
        connectArray(connects.data(), connects.size());
    MFnMeshData data;
    // The mesh-data object that fn.create fills, so the mesh stands alone outside any scene node.
    MObject owner = data.create();
    MFnMesh fn;
    return fn.create(points.size(), counts.size(), vertices, countArray, connectArray, owner,
                     status);
}

// Z of (b-a)×(c-a), twice the signed triangle area: positive for a counter-clockwise turn, e.g.
// (0,0),(1,0),(0,1) gives 1, so callers halve it.
double cross(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Shoelace formula, positive for counter-clockwise outlines: the quad (0,0),(2,0),(2,1),(0,1) sums
// 0+2+2+0 = 4, giving area 2.
double polygonArea(const std::vector<Vec2>& p) {
    double area = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& a = p[i];
        // The modulo wraps the last corner to the first so the closing edge is counted.
        const Vec2& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// Even-odd test: a ray from q toward +x crosses the outline an odd number of times exactly when q
// is inside.
bool insidePolygon(const Vec2& q, const std::vector<Vec2>& p) {
    bool inside = false;
    // j trails i by one and starts at the last corner, so each (j, i) pair is one edge, the
    // closing one included.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // Only edges straddling q.y count, so horizontal edges never divide by zero. The edge's x
        // at height q.y is interpolated, and a crossing right of q flips the result.
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
            inside = !inside;
        }
    }
    return inside;
}

// Polygon coordinates (a, b) placed at (a, b, 0), or in the tilted plane spanned by
// (0.6, 0, 0.8) and (0, 1, 0) to show triangulation works in the polygon's own plane.
MeshPoint embed(const Vec2& p, bool tilted) {
    if (!tilted) return {float(p.x), float(p.y), 0.0f};
    // Since 0.6² + 0.8² = 1 both spanning directions are unit and orthogonal, so lengths and areas
    // in outline coordinates match the tilted face, and the 2D area checks still hold.
    return {float(0.6 * p.x), float(p.y), float(0.8 * p.x + 1.0)};
}

// Checks the triangles of face 0 of `mesh` against its outline `outline` (in 2D coordinates):
// n-2 of them, each wound like the polygon with its centroid inside, areas adding up.
void expectTrianglesCover(const MObject& mesh, const std::vector<Vec2>& outline) {
    MFnMesh fn(mesh);
    MIntArray triangleCounts, triangleVertices;
    // getTriangles gives one triangle count per face plus every triangle's three vertex ids in one
    // flat list; the face made here is the only one.
    ASSERT_TRUE(fn.getTriangles(triangleCounts, triangleVertices));
    ASSERT_EQ(triangleCounts.length(), 1u);
    const int n = static_cast<int>(outline.size());
    // A polygon of n corners, reflex corners included, must split into exactly n-2 triangles.
    ASSERT_EQ(triangleCounts[0], n - 2);
    ASSERT_EQ(triangleVertices.length(), 3u * (n - 2));
    double total = 0.0;
    for (int t = 0; t < n - 2; ++t) {
        int corners[3];
        // The per-triangle query must agree with the flat list. makeFace numbers vertex i as
        // outline corner i, so the ids index `outline` directly.
        ASSERT_TRUE(fn.getPolygonTriangleVertices(0, t, corners));
        Vec2 p[3];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(corners[k], triangleVertices[3 * t + k]);
            ASSERT_TRUE(corners[k] >= 0 && corners[k] < n);
            p[k] = outline[corners[k]];
        }
        // Every outline here is counter-clockwise, so a clockwise or collinear triangle gives area
        // <= 0 and fails.
        const double area = cross(p[0], p[1], p[2]) / 2;
        EXPECT_GT(area, 0.0) << "triangle " << t << " is flipped or empty";
        const Vec2 centroid{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3};
        // A triangle bridging a notch, as across a comb's gap, has its centroid outside and is
        // caught here.
        EXPECT_TRUE(insidePolygon(centroid, outline)) << "triangle " << t << " lies outside";
        total += area;
    }
    // Summing catches overlaps or gaps that every single-triangle check would miss.
    EXPECT_NEAR(total, polygonArea(outline), 1e-5);
}

// Mesh with one face whose vertex i is outline corner i; `tilted` chooses the embedding.
MObject makeFace(const std::vector<Vec2>& outline, bool tilted = false) {
    std::vector<MeshPoint> points;
    std::vector<int> connects;
    for (size_t i = 0; i < outline.size(); ++i) {
        points.push_back(embed(outline[i], tilted));
        connects.push_back(static_cast<int>(i));
    }
    return makeMesh(points, {static_cast<int>(outline.size())}, connects);
}

// A folder of its own for this test run, removed when the tests end.
struct TempFolder {
    // The process id in the name keeps test processes running at the same time from sharing a
    // folder.
    fs::path path = fs::temp_directory_path() / ("meshtest-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload makes a failed removal at program exit report nothing instead of
        // throwing.
        fs::remove_all(path, ignored);
    }
};

std::string tempPath(const std::string& name) {
    // A function-local static: created on the first tempPath call and destroyed at exit, so every
    // test shares one folder that goes away only after all tests end.
    static const TempFolder folder;
    return (folder.path / name).string();
}

// A comb of `teeth` teeth pointing up (merge corners between them), or down (split corners).
std::vector<Vec2> comb(int teeth, bool up) {
    // With teeth = 2 this traces (0,0),(3,0),(3,3),(2,3),(2,1),(1,1),(1,3),(0,3): 4·teeth corners,
    // counter-clockwise, 2·teeth-1 wide.
    std::vector<Vec2> outline = {{0, 0}, {2.0 * teeth - 1, 0}};
    for (int t = teeth - 1; t >= 0; --t) {
        outline.push_back({2.0 * t + 1, 3});
        outline.push_back({2.0 * t, 3});
        // The gap floor at height 1 sits between two teeth; the last (leftmost) tooth runs
        // straight down to (0,0), so it has none.
        if (t > 0) outline.insert(outline.end(), {{2.0 * t, 1}, {2.0 * t - 1, 1}});
    }
    if (up) return outline;
    std::vector<Vec2> down;  // mirrored, and walked the other way to stay counter-clockwise
    for (auto it = outline.rbegin(); it != outline.rend(); ++it) down.push_back({it->x, -it->y});
    return down;
}

std::string writeText(const std::string& name, const std::string& text) {
    // Writes `text` to the shared temp folder, overwriting any earlier file of that name. Binary
    // mode keeps "\r\n" and other bytes as given.
    const std::string path = tempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(MeshTriangles, CoverConvexAndConcavePolygons) {
    const double pi = 3.14159265358979323846;
    std::vector<Vec2> pentagon;
    // Five corners on the unit circle at increasing angles, so a counter-clockwise convex outline.
    for (int i = 0; i < 5; ++i)
        pentagon.push_back({std::cos(2 * pi * i / 5), std::sin(2 * pi * i / 5)});
    const std::vector<Vec2> quad = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const std::vector<Vec2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // Reflex vertices first, so an ear search starting there must skip them.
    const std::vector<Vec2> ellRotated = {{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}};
    // Three teeth of width 1 with gaps reaching down to y = 1, twelve corners, several of them
    // reflex.
    const std::vector<Vec2> comb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                                    {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    const struct {
        const char* name;
        std::vector<Vec2> outline;
        bool tilted;
    } cases[] = {
        {"quad", quad, false},   {"pentagon", pentagon, false},
        {"L", ell, false},       {"L starting at its reflex corner", ellRotated, false},
        {"tilted L", ell, true}, {"comb", comb, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE puts the case name on any failure reported inside the helper.
        expectTrianglesCover(makeFace(c.outline, c.tilted), c.outline);
    }
}

// Each triangle getTriangles hands out faces the way its polygon does, whichever way that is.
TEST(MeshTriangles, KeepThePolygonsWinding) {
    // The first eight points serve the small faces; the comb's corners follow, so its vertex ids
    // start at 8.
    std::vector<MeshPoint> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    std::vector<int> large;  // a comb too large to be ear-clipped
    for (const Vec2& corner : comb(40, true)) {
        large.push_back(static_cast<int>(points.size()));
        points.push_back(embed(corner, false));
    }
    const struct {
        std::vector<int> vertices;
        double facing;  // the sign of the polygon's normal along z
    } faces[] = {
        {{0, 1, 2}, 1},          {{0, 2, 1}, -1},          {{1, 2, 0}, 1},
        {{0, 1, 2, 3}, 1},       {{3, 2, 1, 0}, -1},
        {{0, 4, 5, 2, 6, 7}, 1}, {{7, 6, 2, 5, 4, 0}, -1},  // an L, its reflex corner at 2
        {large, 1},              {{large.rbegin(), large.rend()}, -1},
    };
    // Faces are laid out in order, so getTriangles returns each face's triangles in that order and
    // `next` can walk them in step. The list mixes both windings, a rotation of a triangle and
    // both windings of the large comb.
    std::vector<int> counts, connects;
    for (const auto& face : faces) {
        counts.push_back(static_cast<int>(face.vertices.size()));
        connects.insert(connects.end(), face.vertices.begin(), face.vertices.end());
    }
    MFnMesh fn(makeMesh(points, counts, connects));
    MIntArray triangleCounts, triangleVertices;
    ASSERT_TRUE(fn.getTriangles(triangleCounts, triangleVertices));
    ASSERT_EQ(triangleCounts.length(), std::size(faces));
    unsigned next = 0;
    for (size_t f = 0; f < std::size(faces); ++f) {
        ASSERT_EQ(triangleCounts[f], static_cast<int>(faces[f].vertices.size()) - 2);
        for (int t = 0; t < triangleCounts[f]; ++t, next += 3) {
            const MeshPoint& a = points[triangleVertices[next]];
            const MeshPoint& b = points[triangleVertices[next + 1]];
            const MeshPoint& c = points[triangleVertices[next + 2]];
            // All points have z = 0, so this is the z of the triangle's normal, its sign giving
            // the winding.
            const double normalZ = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            // The product is positive only when the triangle faces the same way as its polygon.
            EXPECT_GT(normalZ * faces[f].facing, 0.0) << "face " << f << " triangle " << t;
        }
    }
}

TEST(MeshTriangles, CoverLargePolygons) {
    const double pi = 3.14159265358979323846;
    std::vector<Vec2> star, saw;
    for (int i = 0; i < 300; ++i) {
        // Corners alternate between radius 1.0 and 0.4, giving 150 spikes and 150 reflex corners.
        const double r = i % 2 ? 0.4 : 1.0, a = 2 * pi * i / 300;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // A saw blade below, and above it a straight edge through 100 corners in a row.
    for (int i = 0; i <= 100; ++i) saw.push_back({double(i), i % 2 ? 0.5 : 0.0});
    // The top runs back from x = 100 to 0 at y = 2, making 202 corners in counter-clockwise order;
    // each top corner between the ends is collinear with its neighbours.
    for (int i = 100; i >= 0; --i) saw.push_back({double(i), 2.0});
    const struct {
        const char* name;
        std::vector<Vec2> outline;
        bool tilted;
    } cases[] = {
        {"star", star, false},
        {"comb pointing up", comb(40, true), false},
        {"comb pointing down", comb(40, false), false},
        {"tilted comb", comb(40, true), true},
        {"saw with a straight back", saw, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectTrianglesCover(makeFace(c.outline, c.tilted), c.outline);
    }

    // Corners repeating their neighbour add zero-area triangles and change nothing else.
    std::vector<Vec2> repeated = star;
    // Inserting star[75] before index 75 makes corner 75 repeat its neighbour. Appending star[0]
    // repeats the first corner across the wrap. That is 302 corners, so 300 triangles.
    repeated.insert(repeated.begin() + 75, star[75]);
    repeated.push_back(star[0]);
    MFnMesh fn(makeFace(repeated));
    MIntArray counts, vertices;
    ASSERT_TRUE(fn.getTriangles(counts, vertices));
    ASSERT_EQ(counts[0], static_cast<int>(repeated.size()) - 2);
    double total = 0.0;
    int empty = 0;
    for (unsigned t = 0; t < vertices.length(); t += 3) {
        const double area =
            cross(repeated[vertices[t]], repeated[vertices[t + 1]], repeated[vertices[t + 2]]) / 2;
        EXPECT_GE(area, 0.0) << "triangle " << t / 3;
        // A triangle using two identical corners has a zero difference vector in cross, so its
        // area is exactly 0.0 with no rounding. Exactly two such triangles are expected, one per
        // repeat.
        empty += area == 0.0;
        total += area;
    }
    EXPECT_EQ(empty, 2);
    EXPECT_NEAR(total, polygonArea(star), 1e-5);
}

TEST(MeshTriangles, FollowPointEdits) {
    MObject mesh = makeFace({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    MIntArray counts, vertices;
    MFnMesh fn(mesh);
    // Triangulating before the edit means the later check fails if the earlier triangles were
    // handed out again after the point moved.
    ASSERT_TRUE(fn.getTriangles(counts, vertices));
    // Pulling the last corner inside makes it reflex; the first triangulation would spill out.
    ASSERT_TRUE(fn.setPoint(3, MPoint(1.5, 0.5, 0)));
    // With corner 3 at (1.5, 0.5), the diagonal 0–2 runs outside: triangle (0,0),(2,2),(1.5,0.5)
    // has cross -2. The cover check passes only if the diagonal 1–3 is used.
    expectTrianglesCover(mesh, {{0, 0}, {2, 0}, {2, 2}, {1.5, 0.5}});
}

// triangulatePolygon works on bare points. Even collinear, coincident or self-crossing input must
// give 3·(n-2) in-range indices, so buffers sized from corner counts stay valid.
TEST(MeshTriangles, DegeneratePolygonsStillGiveCountMinusTwo) {
    const std::vector<MeshPoint> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const std::vector<MeshPoint> point(4, MeshPoint{1, 1, 1});
    std::vector<MeshPoint> longLine, manyPoints(200, MeshPoint{1, 1, 1}), eight, pentagram;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 200; ++i) {
        // x = i % 7 walks back and forth over the same segment, so many points coincide.
        longLine.push_back({float(i % 7), 0, 0});
        const double t = 2 * pi * i / 200;
        // A figure eight: the curve crosses itself at the origin, with one lobe counter-clockwise
        // and one clockwise.
        eight.push_back({float(std::sin(t)), float(std::sin(t) * std::cos(t)), 0});
        // A five-pointed star drawn in one stroke: it crosses itself, and winds twice round its middle.
        const int from = (i / 40) * 2 % 5, to = (i / 40 + 1) * 2 % 5;
        // Each 40-point stroke runs from star corner `from` to `to`; across the five strokes the
        // corners visited are 0, 2, 4, 1, 3 and back to 0.
        const double s = (i % 40) / 40.0, a = 2 * pi * from / 5, b = 2 * pi * to / 5;
        pentagram.push_back({float((1 - s) * std::cos(a) + s * std::cos(b)),
                             float((1 - s) * std::sin(a) + s * std::sin(b)), 0});
    }
    for (const auto& points : {line, point, longLine, manyPoints, eight, pentagram}) {
        std::vector<int> corners;
        // `corners` starts empty, so its size counts only this polygon's output; five points give
        // nine indices.
        triangulatePolygon(points, corners);
        ASSERT_EQ(corners.size(), 3 * (points.size() - 2));
        for (int c : corners) EXPECT_TRUE(c >= 0 && c < int(points.size()));
    }
}

TEST(MeshColors, UnsetVerticesGetTheDefault) {
    MObject mesh = makeFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    MFnMesh fn(mesh);
    MColorArray colors;
    ASSERT_TRUE(fn.getVertexColors(colors));
    ASSERT_EQ(colors.length(), 4u);
    // With no colour set and no default given, an unset vertex reads as all components -1.
    EXPECT_EQ(colors[2], MColor(-1, -1, -1, -1));

    // The first colour set appears on demand and becomes current.
    ASSERT_TRUE(fn.setVertexColor(MColor(0.1f, 0.2f, 0.3f, 0.4f), 1));
    EXPECT_EQ(fn.currentColorSetName(), MString("colorSet1"));
    // createColorSet with the name just taken must fail, so set names stay unique.
    ASSERT_TRUE(fn.createColorSetDataMesh("paint"));
    EXPECT_FALSE(fn.createColorSet("paint"));
    EXPECT_EQ(fn.numColorSets(), 2);
    MStringArray names;
    fn.getColorSetNames(names);
    ASSERT_EQ(names.length(), 2u);
    EXPECT_EQ(names[1], MString("paint"));

    // Creating "paint" did not change the current set: vertex 1 still holds the colour set in
    // colorSet1.
    ASSERT_TRUE(fn.getVertexColors(colors));
    EXPECT_EQ(colors[1], MColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(colors[0], MColor(-1, -1, -1, -1));
    const MColor grey(0.5f, 0.5f, 0.5f, 1.0f);
    const MString paint("paint");
    // The set is named explicitly and grey is passed as the default, so vertex 1, unset in
    // "paint", reads grey.
    ASSERT_TRUE(fn.getVertexColors(colors, &paint, &grey));
    EXPECT_EQ(colors[1], grey);

    ASSERT_TRUE(fn.setCurrentColorSetName("paint"));
    MColorArray two(2, MColor(1, 0, 0));
    // MIntArray(1, 0) holds one id for two colours. MIntArray(2, 4) names vertex 4, but the face
    // has vertices 0 to 3.
    EXPECT_FALSE(fn.setVertexColors(two, MIntArray(1, 0))) << "lengths differ";
    EXPECT_FALSE(fn.setVertexColors(two, MIntArray(2, 4))) << "vertex out of range";
    ASSERT_TRUE(fn.setVertexColors(two, MIntArray(std::vector<int>{0, 3}.data(), 2)));
    // A null set name reads the current set, which is now "paint".
    ASSERT_TRUE(fn.getVertexColors(colors, nullptr, &grey));
    EXPECT_EQ(colors[0], MColor(1, 0, 0));
    EXPECT_EQ(colors[1], grey);
    const MString missing("missing");
    EXPECT_FALSE(fn.getVertexColors(colors, &missing));
}

TEST(MeshUVs, ReadThroughThePolygonIterator) {
    // Two quads sharing an edge; the second face stays unmapped in map1.
    MFloatPointArray points;
    // Bottom row is points 0 to 2, top row 3 to 5; faces 0-1-4-3 and 1-2-5-4 share the edge 1–4.
    for (float x : {0.0f, 1.0f, 2.0f}) points.append(x, 0, 0);
    for (float x : {0.0f, 1.0f, 2.0f}) points.append(x, 1, 0);
    const int counts[] = {4, 4}, connects[] = {0, 1, 4, 3, 1, 2, 5, 4};
    const float u[] = {0.0f, 0.5f, 0.5f, 0.0f}, v[] = {0.0f, 0.0f, 1.0f, 1.0f};
    MObject owner = MFnMeshData().create();
    MFnMesh fn;
    MStatus status;
    fn.create(6, 2, points, MIntArray(counts, 2), MIntArray(connects, 8), MFloatArray(u, 4),
              MFloatArray(v, 4), owner, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(fn.numUVs(), 4);
    // uvCounts gives face 0 four UVs and face 1 none, so uvIds must hold exactly four ids. In the
    // rejected call id 9 lies beyond the four UVs.
    const int uvCounts[] = {4, 0}, uvIds[] = {0, 1, 2, 3};
    EXPECT_FALSE(
        fn.assignUVs(MIntArray(uvCounts, 2), MIntArray(std::vector<int>{0, 1, 2, 9}.data(), 4)));
    ASSERT_TRUE(fn.assignUVs(MIntArray(uvCounts, 2), MIntArray(uvIds, 4)));

    MString second("map1");
    // The name argument is updated: asking for the taken "map1" returns the new set as "map2".
    ASSERT_TRUE(fn.createUVSet(second));
    EXPECT_EQ(second, MString("map2"));
    const float u2[] = {0.25f}, v2[] = {0.75f};
    ASSERT_TRUE(fn.setUVs(MFloatArray(u2, 1), MFloatArray(v2, 1), &second));
    // Face 1 is mapped in map2 only, every corner using that set's single UV, id 0.
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(fn.assignUV(1, k, 0, &second));

    MItMeshPolygon it(owner, &status);
    ASSERT_TRUE(status);
    ASSERT_EQ(it.count(), 2u);
    ASSERT_TRUE(it.hasUVs());
    for (int k = 0; k < 4; ++k) {
        float2 uv;
        ASSERT_TRUE(it.getUV(k, uv));
        EXPECT_EQ(uv[0], u[k]);
        EXPECT_EQ(uv[1], v[k]);
        float pu, pv;
        ASSERT_TRUE(fn.getPolygonUV(0, k, pu, pv));
        EXPECT_EQ(pu, u[k]);
    }
    float2 uv;
    // A quad's corners are 0 to 3.
    EXPECT_FALSE(it.getUV(4, uv));
    ASSERT_TRUE(it.next());
    // Without a set name the current set, map1, is used, where face 1 has no UVs.
    EXPECT_FALSE(it.hasUVs());
    EXPECT_FALSE(it.getUV(0, uv));
    EXPECT_TRUE(it.hasUVs(second));
    ASSERT_TRUE(it.getUV(2, uv, &second));
    EXPECT_EQ(uv[1], 0.75f);
    // The average of corners (1,0),(2,0),(2,1),(1,1).
    EXPECT_EQ(it.center(), MPoint(1.5, 0.5, 0));
    MVector normal;
    ASSERT_TRUE(it.getNormal(normal));
    // Face 1 runs counter-clockwise in the xy plane, so its normal is +z.
    EXPECT_EQ(normal, MVector(0, 0, 1));
    ASSERT_TRUE(it.next());
    EXPECT_TRUE(it.isDone());
    // Past the last face the iterator is done and reads fail.
    EXPECT_FALSE(it.getUV(0, uv));
}

TEST(MeshPrimitives, CountsShapeAndUVs) {
    std::string error;
    const struct {
        const char* name;
        MeshGeometry mesh;
        int vertices, faces, uvs;
        bool closed;
    } cases[] = {
        {"plane", makePolyPlane(2, 3, 2, 3, &error), 12, 6, 12, false},
        {"unit cube", makePolyCube(1, 1, 1, 1, 1, 1, &error), 8, 6, 14, true},
        {"subdivided cube", makePolyCube(2, 4, 6, 2, 3, 4, &error), 54, 52, 77, true},
        {"sphere", makePolySphere(2, 20, 20, &error), 382, 400, 439, true},
        {"smallest sphere", makePolySphere(1, 3, 2, &error), 5, 6, 10, true},
    };
    // One shared string collects errors from all five builds, so empty means none reported a
    // problem.
    EXPECT_EQ(error, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshGeometry& m = c.mesh;
        EXPECT_EQ(m.numVertices(), c.vertices);
        EXPECT_EQ(m.numPolygons(), c.faces);
        const UVSet* uvs = m.findUVSet("map1");
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->numUVs(), c.uvs);
        float u, v;
        for (int id : uvs->uvIds)
            EXPECT_TRUE(uvs->uvAt(id, u, v) && u >= 0 && u <= 1 && v >= 0 && v <= 1);

        // Closed means every edge is met once in each direction by the faces around it.
        std::map<std::pair<int, int>, int> edges;
        // Counts each directed edge (from, to) over all faces.
        for (int f = 0; f < m.numPolygons(); ++f) {
            const int start = m.polygonStart(f), n = m.counts()[f];
            for (int k = 0; k < n; ++k) {
                ++edges[{m.connects()[start + k], m.connects()[start + (k + 1) % n]}];
            }
        }
        for (const auto& [edge, uses] : edges) {
            // A count above one means two faces cross the edge the same way: inconsistent winding
            // or a repeated face.
            EXPECT_EQ(uses, 1);
            if (c.closed) {
                // On a closed surface the reverse direction also occurs, so no edge is a border;
                // the plane's outer edges have none, so it skips this.
                EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
            }
        }
        // Faces point away from the centre (up, for the plane).
        MObject data = mayahost::objectFor(std::make_shared<MeshData>(m));
        for (MItMeshPolygon it(data); !it.isDone(); it.next()) {
            MVector normal;
            it.getNormal(normal);
            // The closed shapes are centred on the origin, so a face centre taken as a vector
            // points outward; the plane's faces should point along +y.
            const MVector out = c.closed ? MVector(it.center()) : MVector(0, 1, 0);
            EXPECT_GT(normal * out, 0.0) << "face " << it.index();
        }
    }
    // cases[3] is the sphere built with radius 2, so every point lies 2 from the origin.
    for (const MeshPoint& p : cases[3].mesh.points()) {
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0, 1e-6);
    }
    MFnMesh cube(mayahost::objectFor(std::make_shared<MeshData>(cases[2].mesh)));
    const MBoundingBox box = cube.boundingBox();
    // The box spans half of each of the first three sizes 2, 4, 6 on either side of the origin.
    EXPECT_EQ(box.min(), MPoint(-1, -2, -3));
    EXPECT_EQ(box.max(), MPoint(1, 2, 3));
}

TEST(MeshPrimitives, RejectBadSizes) {
    const double nan = std::nan("");
    // Each case has a zero, negative or NaN size, 2^30 subdivisions, or a sphere with too few
    // divisions (2 and 4, or 4 and 1; the smallest accepted is 3 and 2). Each must give an empty
    // mesh and set a message.
    const std::function<MeshGeometry(std::string*)> cases[] = {
        [](std::string* e) { return makePolyPlane(0, 1, 1, 1, e); },
        [](std::string* e) { return makePolyPlane(1, 1, 1, 0, e); },
        [](std::string* e) { return makePolyCube(1, -1, 1, 1, 1, 1, e); },
        [nan](std::string* e) { return makePolyCube(1, 1, nan, 1, 1, 1, e); },
        [](std::string* e) { return makePolyCube(1, 1, 1, 1, 1, 1 << 30, e); },
        [](std::string* e) { return makePolySphere(1, 2, 4, e); },
        [](std::string* e) { return makePolySphere(1, 4, 1, e); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string error;
        EXPECT_EQ(cases[i](&error).numPolygons(), 0) << "case " << i;
        EXPECT_NE(error, "") << "case " << i;
    }
}

TEST(MeshObj, RoundTripKeepsPointsFacesUVsAndColours) {
    // Sizes like 0.1 and 1/3 have no short decimal form, so the exact float comparisons below need
    // the writer to print enough digits to read back the same value.
    MeshGeometry cube = makePolyCube(1.5, 0.1, 1.0 / 3.0, 2, 1, 1);
    ColorSet* colors = cube.addColorSet("colorSet1");
    colors->colors[2] = {0.125f, 0.3f, 1.0f / 7.0f, 1.0f};
    // Marks vertex 2 as carrying a colour; the others stay unassigned and must come back so.
    colors->assigned[2] = 1;
    // Unmaps one face corner, so the file must hold a corner with no texture index and read it
    // back as -1.
    cube.findUVSet("map1")->uvIds[5] = -1;

    const std::string path = tempPath("cube.obj");
    std::string error;
    ASSERT_TRUE(writeObj(path, cube, error)) << error;
    MeshGeometry back;
    ASSERT_TRUE(readObj(path, back, error)) << error;

    ASSERT_EQ(back.numVertices(), cube.numVertices());
    for (int i = 0; i < cube.numVertices(); ++i) {
        EXPECT_EQ(back.points()[i].x, cube.points()[i].x);
        EXPECT_EQ(back.points()[i].y, cube.points()[i].y);
        EXPECT_EQ(back.points()[i].z, cube.points()[i].z);
    }
    EXPECT_EQ(back.counts(), cube.counts());
    EXPECT_EQ(back.connects(), cube.connects());
    EXPECT_EQ(back.findUVSet("map1")->u, cube.findUVSet("map1")->u);
    EXPECT_EQ(back.findUVSet("map1")->v, cube.findUVSet("map1")->v);
    EXPECT_EQ(back.findUVSet("map1")->uvIds, cube.findUVSet("map1")->uvIds);
    const ColorSet* backColors = back.findColorSet("colorSet1");
    ASSERT_NE(backColors, nullptr);
    EXPECT_EQ(backColors->assigned, colors->assigned);
    EXPECT_EQ(backColors->colors[2].b, 1.0f / 7.0f);

    // Only the finished file is left in the folder.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        // rfind(name, 0) == 0 is a prefix test, so any leftover file whose name starts with
        // "cube.obj" is counted too.
        files += entry.path().filename().string().rfind("cube.obj", 0) == 0;
    }
    EXPECT_EQ(files, 1);
}

TEST(MeshObj, ReadsTheUsualFaceForms) {
    // CRLF endings, a trailing comment and the mtllib/o/g/s/usemtl lines must read without error
    // and add nothing.
    const std::string path = writeText("forms.obj",
                                       "# a comment\r\n"
                                       "mtllib looks.mtl\n"
                                       "o thing\ng part\ns 1\nusemtl red\n"
                                       "v 0 0 0\nv 1 0 0\nv 1 1 0 # trailing comment\nv 0 1 0\n"
                                       "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                                       "f 1/1/1 2/2/1 3/3/1\n"
                                       "f -4//1 -2//1 -1//1\n"
                                       "f 1/1 3/3 4\n");
    MeshGeometry mesh;
    std::string error;
    ASSERT_TRUE(readObj(path, mesh, error)) << error;
    EXPECT_EQ(mesh.counts(), (std::vector<int>{3, 3, 3}));
    // Negative indices count back from the vertices read so far: with four, -4, -2, -1 are
    // vertices 0, 2, 3.
    EXPECT_EQ(mesh.connects(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 2, 3}));
    // Corners without a texture index read as -1, like the second face's and the last corner of
    // the third.
    EXPECT_EQ(mesh.findUVSet("map1")->uvIds, (std::vector<int>{0, 1, 2, -1, -1, -1, 0, 2, -1}));
    EXPECT_TRUE(mesh.colorSets().empty());
}

TEST(MeshObj, MalformedInputNamesTheLine) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"v 1 2\n", 1},
        {"v 0 0 zero\n", 1},
        {"v 1e999 0 0\n", 1},
        {"v 1 2 3 4 5\n", 1},
        {"vt 0.5 nan\n", 1},
        {"vn 0 1\n", 1},
        {tri + "f 1 2\n", 4},
        {tri + "f 1 2 4\n", 4},
        {tri + "f 1 0 2\n", 4},
        {tri + "f -4 -2 -1\n", 4},
        {tri + "f 1/1 2/1 3/1\n", 4},
        {tri + "f 1//x 2 3\n", 4},
        {tri + "vn 0 0 1\nf 1/ 2 3\n", 5},
        {tri + "f 1/1/1/1 2 3\n", 4},
        {tri + "f 1 2 99999999999999999999\n", 4},
        {"\n\nbogus 1 2\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = writeText("bad.obj", c.text);
        // A one-face plane is loaded first; still finding that one face after a failed read shows
        // nothing was half-written.
        MeshGeometry mesh = makePolyPlane(1, 1, 1, 1);
        std::string error;
        EXPECT_FALSE(readObj(path, mesh, error));
        // rfind at position 0 checks the message starts with "path:line: ".
        EXPECT_EQ(error.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_EQ(mesh.numPolygons(), 1) << "a failed read leaves the mesh alone";
    }
    MeshGeometry mesh;
    std::string error;
    // A file that does not exist must also fail, with a message naming it.
    EXPECT_FALSE(readObj(tempPath("absent.obj"), mesh, error));
    EXPECT_NE(error.find("absent.obj"), std::string::npos) << error;
}

TEST(MeshPly, RoundTripAndRejectsBadFiles) {
    std::vector<PlyColumn> columns(3);
    // 3145728 = 3·2^20 is exact in a float; 1e-300 only fits a double; the ints are the 32-bit
    // extremes. Every value should come back bit for bit.
    columns[0] = {"x", PlyColumn::kFloat, {0.5, -1.25, 3145728.0}, {}};
    columns[1] = {"weight", PlyColumn::kDouble, {1.0 / 3.0, -0.0, 1e-300}, {}};
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int.
    columns[2] = {"id", PlyColumn::kInt, {}, {7, -2147483647 - 1, 2147483647}};
    const std::string path = tempPath("points.ply");
    std::string error;
    ASSERT_TRUE(writePly(path, 3, columns, error)) << error;

    size_t count = 0;
    std::vector<PlyColumn> back;
    ASSERT_TRUE(readPly(path, count, back, error)) << error;
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(back.size(), 3u);
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(back[c].name, columns[c].name);
        EXPECT_EQ(back[c].type, columns[c].type);
        EXPECT_EQ(back[c].real, columns[c].real);
        EXPECT_EQ(back[c].integer, columns[c].integer);
    }

    std::vector<PlyColumn> ragged = columns;
    ragged[2].integer.pop_back();
    // Column "id" has two values for a count of 3, so nothing is written and no file is created.
    EXPECT_FALSE(writePly(tempPath("ragged.ply"), 3, ragged, error));
    EXPECT_FALSE(fs::exists(tempPath("ragged.ply")));

    std::ifstream in(path, std::ios::binary);
    // The good file's bytes, used to build a copy one byte short and one a byte long.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "ply\nformat binary_little_endian 1.0\n";
    const struct {
        std::string text;
        std::string error;  // after the path
    } bad[] = {
        {bytes.substr(0, bytes.size() - 1),
         "the header promises 3 vertices of 16 bytes but 47 bytes follow"},
        {bytes + "\n", "the header promises 3 vertices of 16 bytes but 49 bytes follow"},
        {header + "element vertex 4000000000000000000\nproperty double x\nend_header\n",
         "the header promises 4000000000000000000 vertices of 8 bytes but 0 bytes follow"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n1\n",
         "header line 2: only binary_little_endian is supported, not 'ascii'"},
        {header + "element vertex 1\nproperty list uchar int v\nend_header\n",
         "header line 4: bad property"},
        {header + "element vertex 1\nproperty float x\n", "the header has no end_header line"},
        {"not a ply file\n", "not a PLY file"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.error);
        const std::string badPath = writeText("bad.ply", b.text);
        EXPECT_FALSE(readPly(badPath, count, back, error));
        // The whole message is compared: the path, ": ", then the reason.
        EXPECT_EQ(error, badPath + ": " + b.error);
    }
}

// A point set whose arrays would be written as columns of one name is not written: the file
// would give the name twice.
TEST(MeshPly, ArraysWrittenAsColumnsOfOneNameAreRefused) {
    const struct {
        const char* vector;
        const char* other;
        ArrayAttrsData::Kind otherKind;
        const char* column;
    } cases[] = {
        {"position", "x", ArrayAttrsData::kInt, "x"},
        {"normal", "nz", ArrayAttrsData::kDouble, "nz"},
        {"speed", "speed_y", ArrayAttrsData::kInt, "speed_y"},
    };
    for (const auto& c : cases) {
        ArrayAttrsData set;
        // obtain adds an array of that name and kind to the set.
        set.obtain(c.vector, ArrayAttrsData::kVector);
        set.obtain(c.other, c.otherKind);
        std::vector<PlyColumn> columns;
        std::size_t count = 0;
        std::string error;
        EXPECT_FALSE(plyColumnsOf(set, columns, count, error)) << c.other;
        EXPECT_EQ(error, std::string("the arrays \"") + c.vector + "\" and \"" + c.other +
                             "\" would both be written as the column \"" + c.column + "\"");
    }
}

TEST(MeshErrors, OutOfRangeIndicesFail) {
    MObject mesh = makeFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    MFnMesh fn(mesh);
    int vertices[3];
    float u, v;
    int id;
    MPoint point;
    MIntArray list;
    // Face 0 is the only face, with vertices 0 to 3 and no UVs. Each call names a missing face,
    // vertex, triangle, corner or UV, or a UV set that does not exist. Each passes too few points,
    // has no mesh, gets a null object, or builds a face that points past its points or has two
    // corners.
    const std::function<MStatus()> calls[] = {
        [&] { return fn.getPolygonVertices(-1, list); },
        [&] { return fn.getPolygonVertices(1, list); },
        [&] { return fn.getPoint(4, point); },
        [&] { return fn.setPoint(-1, point); },
        [&] { return fn.getPolygonTriangleVertices(0, 2, vertices); },
        [&] { return fn.getPolygonTriangleVertices(1, 0, vertices); },
        [&] { return fn.getPolygonUV(0, 4, u, v); },
        [&] { return fn.getPolygonUVid(0, 0, id); },
        [&] { return fn.getUV(0, u, v); },
        [&] { return fn.setUV(1, u, v); },
        [&] { return fn.assignUV(0, 0, 0); },
        [&] { return fn.setPoints(MFloatPointArray(3)); },
        [&] { return fn.setCurrentUVSetName("nothing"); },
        [&] {
            MStatus s;
            fn.polygonVertexCount(7, &s);
            return s;
        },
        [&] { return MFnMesh().getPoint(0, point); },
        [&] {
            MStatus s;
            MFnMesh(MObject(), &s);
            return s;
        },
        [&] {
            MStatus s;
            makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}, {0, 1, 3}, &s);
            return s;
        },
        [&] {
            MStatus s;
            makeMesh({{0, 0, 0}, {1, 0, 0}}, {2}, {0, 1}, &s);
            return s;
        },
        [&] {
            MStatus s;
            MItMeshPolygon(MObject(), &s);
            return s;
        },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        const MStatus status = calls[i]();
        EXPECT_FALSE(status) << "call " << i;
        // Each failure must also carry a message.
        EXPECT_NE(status.errorString(), MString("")) << "call " << i;
    }
    // The failed calls, setPoint(-1) and setPoints with three points among them, changed neither
    // the vertex count nor point 0.
    EXPECT_EQ(fn.numVertices(), 4);
    fn.getPoint(0, point);
    EXPECT_EQ(point, MPoint(0, 0, 0));
}
