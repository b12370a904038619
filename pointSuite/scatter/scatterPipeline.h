#pragma once
// The device work of one zuScatterPoints compute, for the compute: the mesh and its sampling
// distributions on the device, the phases (candidates, dart throwing, extraction), the normals
// and the samples brought back to the host. Plain types only; the device buffers live behind it
// and are released with it. Every buffer passes the device-memory check before it is made: one
// that does not fit fails with the error "Not enough memory on GPU". A failed launch or runtime
// call fails without an error, having written its own text on standard output.
#include <functional>
#include <memory>
#include <vector>

#include "common/deviceResult.h"
#include "common/stageTimer.h"
#include "pointSuite/scatter/scatterSetup.h"

// The phases of a scatter, each run at most once, in this order.
enum class ScatterPhase { kVertices = 1, kBorderEdges = 2, kSurface = 3 };

// What the phases draw and keep their samples with.
struct ScatterSampling {
    float radius = 1.0f;  // the minimum distance between samples, finite and above 0
    int seed = 0;         // of the random tables of the random phases
    int multiplier = 1;   // candidates per expected sample of a random phase
    int trials = 1;       // candidates of a cell tried, 1..30
    bool computeNormal = true;
};

// The accepted samples of the last phase, in the slot order of its hash table: x, y, z and u, v
// (barycentric in the triangle) per sample, the triangle, and the unit normal x, y, z when the
// normals were asked for (else empty).
struct ScatterSamples {
    std::vector<float> positions, uv, normals;
    std::vector<unsigned int> triangles;
};

class ScatterPipeline {
public:
    // While a pipeline lives, its thread waits for the device's many short launches in short
    // turns.
    ScatterPipeline();
    ~ScatterPipeline();
    ScatterPipeline(const ScatterPipeline&) = delete;
    ScatterPipeline& operator=(const ScatterPipeline&) = delete;

    // The phases' grid of minimum distance `radius` over `frame` (makeScatterGrid): false when it
    // would have more cells than kMaximumGridCells. cellCount, when given, gets the cells it has
    // or would have.
    bool makeGrid(float radius, const GridFrame& frame, double* cellCount);

    // Takes over the mesh, points x, y, z per vertex and the triangle vertex list (found sound by
    // findMeshProblem), and copies both to the device.
    DeviceResult uploadMesh(std::vector<float> points, std::vector<unsigned int> triangles);

    // The triangle areas and their running sum (computeTriangleAreas); totalArea gets their sum,
    // 0 for a mesh without triangles.
    DeviceResult computeAreas(float& totalArea);

    // The border edges, their lengths and running sum (findBorderEdges); count and totalLength
    // get how many there are and their summed length.
    DeviceResult findBorderEdges(unsigned int& count, float& totalLength);

    // Runs the phases in order, each keeping the samples of the ones before it, and brings the
    // last phase's samples (and their normals, when asked for) to the host in `result`. After the
    // samples carried from earlier phases, a vertex phase has a candidate per vertex, a
    // border-edge phase randomCandidateCount over the border length per radius and a surface
    // phase over the area per disc of the radius; when a count is cut to kMaximumCandidates,
    // onCandidatesCapped is called before its candidates are made. phaseMap: the processing
    // phase (0..26) of each position of a 3 x 3 x 3 block of grid cells. Each stage is timed on
    // `stage`, the one it was in ending as the first phase begins.
    DeviceResult runPhases(const std::vector<ScatterPhase>& phases, const ScatterSampling& sampling,
                           const std::vector<unsigned short>& phaseMap, StageTimer& stage,
                           const std::function<void()>& onCandidatesCapped, ScatterSamples& result);

private:
    struct State;
    std::unique_ptr<State> state_;
};
