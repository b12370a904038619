#include "pointSuite/scatter/scatterPipeline.h"

#include <gpu/launch.h>
#include <thrust/device_vector.h>

#include <utility>

#include "common/deviceArrays.h"
#include "common/gpuServices.h"
#include "pointSuite/deviceFunctions.h"
#include "pointSuite/meshNormals.h"
#include "pointSuite/scatter/scatterBuffers.h"
#include "pointSuite/scatter/scatterCandidates.h"
#include "pointSuite/scatter/scatterDartThrowing.h"
#include "pointSuite/scatter/scatterExtraction.h"
#include "pointSuite/scatter/scatterMeshPreparation.h"

namespace {

// pi as the single-precision constant.
constexpr float kPi = 3.14159274f;

// The device array's values on the host; the device array is released.
template <typename T, typename Allocator>
std::vector<T> moveToHost(thrust::device_vector<T, Allocator>& values) {
    std::vector<T> host;
    download(values, host);
    thrust::device_vector<T, Allocator>().swap(values);
    return host;
}

}  // namespace

struct ScatterPipeline::State {
    gpu::ShortTurns turns;  // many short launches: wait for them in short turns
    ScatterGrid grid;
    std::vector<float> hostPoints;            // x, y, z per vertex
    std::vector<unsigned int> hostTriangles;  // the triangle vertex list
    DeviceMesh mesh;
    TriangleAreas areas;
    BorderEdges edges;

    // Once on the device, the host copies serve only the vertex phase's candidates.
    void releaseHostCopies() {
        std::vector<float>().swap(hostPoints);
        std::vector<unsigned int>().swap(hostTriangles);
    }

    // The candidates of one phase, after the `carried` samples of the phases before it.
    DeviceResult makeCandidates(ScatterPhase phase, const ScatterSampling& sampling,
                                const std::function<void()>& onCandidatesCapped,
                                const AcceptedSamples& carried, Candidates& candidates) {
        const float discArea = kPi * sampling.radius * sampling.radius;
        CandidateCount count;
        if (phase == ScatterPhase::kVertices) {
            count = vertexCandidateCount(carried.count, mesh.vertexCount);
        } else if (phase == ScatterPhase::kBorderEdges) {
            count = randomCandidateCount(edges.totalLength, sampling.radius, sampling.multiplier,
                                         carried.count);
        } else {
            count =
                randomCandidateCount(areas.totalArea, discArea, sampling.multiplier, carried.count);
        }
        if (count.capped) onCandidatesCapped();
        // Six arrays of 4 bytes and the cell id of 8 per candidate, and the random table of a
        // random phase.
        const unsigned long long perCandidate = phase == ScatterPhase::kVertices ? 32 : 36;
        if (DeviceResult fits = checkScatterMemory(perCandidate * count.count + 8); !fits)
            return fits;
        const unsigned long long seed = static_cast<unsigned long long>(sampling.seed);
        if (phase == ScatterPhase::kVertices)
            return makeVertexCandidates(hostPoints, hostTriangles, carried, grid, count.count,
                                        candidates);
        if (phase == ScatterPhase::kBorderEdges)
            return makeBorderEdgeCandidates(mesh, edges, carried, grid, count.count, seed,
                                            candidates);
        return makeSurfaceCandidates(mesh, areas, carried, grid, count.count, seed, candidates);
    }
};

ScatterPipeline::ScatterPipeline() : state_(std::make_unique<State>()) {}

ScatterPipeline::~ScatterPipeline() = default;

bool ScatterPipeline::makeGrid(float radius, const GridFrame& frame, double* cellCount) {
    return makeScatterGrid(radius, frame, state_->grid, cellCount);
}

DeviceResult ScatterPipeline::uploadMesh(std::vector<float> points,
                                         std::vector<unsigned int> triangles) {
    State& state = *state_;
    state.hostPoints = std::move(points);
    state.hostTriangles = std::move(triangles);
    DeviceMesh& mesh = state.mesh;
    if (DeviceResult fits = checkScatterMemory(4ull * state.hostPoints.size()); !fits) return fits;
    // An empty range is not copied: its begin is no element.
    if (!state.hostPoints.empty())
        mesh.points.assign(state.hostPoints.begin(), state.hostPoints.end());
    mesh.vertexCount = static_cast<unsigned int>(state.hostPoints.size() / 3);
    if (DeviceResult fits = checkScatterMemory(4ull * state.hostTriangles.size()); !fits)
        return fits;
    if (!state.hostTriangles.empty())
        mesh.triangles.assign(state.hostTriangles.begin(), state.hostTriangles.end());
    mesh.triangleCount = static_cast<unsigned int>(state.hostTriangles.size() / 3);
    return true;
}

DeviceResult ScatterPipeline::computeAreas(float& totalArea) {
    State& state = *state_;
    if (DeviceResult fits = checkScatterMemory(8ull * state.mesh.triangleCount); !fits) return fits;
    if (!computeTriangleAreas(state.mesh, state.areas)) return false;
    totalArea = state.areas.totalArea;
    return true;
}

DeviceResult ScatterPipeline::findBorderEdges(unsigned int& count, float& totalLength) {
    State& state = *state_;
    // Per edge of a triangle: five edge arrays, the sort order, its scratch and the marks (36
    // bytes), and at most as many border edges with their lengths (20).
    if (DeviceResult fits = checkScatterMemory(56ull * 3 * state.mesh.triangleCount); !fits)
        return fits;
    if (!::findBorderEdges(state.mesh, state.edges)) return false;
    count = state.edges.count;
    totalLength = state.edges.totalLength;
    return true;
}

DeviceResult ScatterPipeline::runPhases(const std::vector<ScatterPhase>& phases,
                                        const ScatterSampling& sampling,
                                        const std::vector<unsigned short>& phaseMap,
                                        StageTimer& stage,
                                        const std::function<void()>& onCandidatesCapped,
                                        ScatterSamples& result) {
    State& state = *state_;
    const thrust::device_vector<unsigned short> devicePhaseMap(phaseMap.begin(), phaseMap.end());
    AcceptedSamples samples;
    Candidates candidates;
    CellHashTable table;
    DeviceResult status;
    for (size_t p = 0; p < phases.size(); ++p) {
        if (p > 0) {
            stage.next("extraction");
            status = extractAcceptedSamples(table, candidates, samples);
            if (!status) return status;
            table = CellHashTable();
            candidates.release();
        }
        stage.next("candidates");
        status = state.makeCandidates(phases[p], sampling, onCandidatesCapped, samples, candidates);
        if (!status) return status;
        state.releaseHostCopies();
        stage.next(nullptr);  // the dart throwing times its own stages
        status = throwDarts(candidates, samples.count, sampling.radius, state.grid, sampling.trials,
                            devicePhaseMap, table);
        if (!status) return status;
    }
    stage.next("extraction");
    status = extractAcceptedSamples(table, candidates, samples);
    if (!status) return status;
    table = CellHashTable();
    candidates.release();

    if (sampling.computeNormal) {
        stage.next("normals");
        const DeviceMesh& mesh = state.mesh;
        // Face, corner and vertex arrays with the corner sort's scratch, and the sample normals.
        const unsigned long long bytes =
            72ull * mesh.triangleCount + 20ull * mesh.vertexCount + 12ull * samples.count;
        status = checkScatterMemory(bytes);
        if (!status) return status;
        thrust::device_vector<float> normals(3ull * samples.count);
        if (!computeSampleNormals(devicePointer(mesh.points), mesh.vertexCount,
                                  devicePointer(mesh.triangles), mesh.triangleCount,
                                  devicePointer(samples.triangles), devicePointer(samples.uv),
                                  samples.count, devicePointer(normals)))
            return false;
        result.normals = moveToHost(normals);
    }
    result.positions = moveToHost(samples.positions);
    result.uv = moveToHost(samples.uv);
    result.triangles = moveToHost(samples.triangles);
    return true;
}
