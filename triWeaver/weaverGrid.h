#pragma once
// The weaver's grid and the fixed sizes of its tables, in plain types, for the compute that
// lays the grid out as well as for the kernels that walk it (weaverGeometry.h).

// The weaver's grid: cubic cells of edge cellSize = radius / sqrt(3) (a cell's diagonal is the
// radius) over a frame that holds the bounding box and every point, dimX x dimY x dimZ cells
// numbered from the frame's lower corner but measured from an origin near the points
// (common/gridOrigin.h): cell originCellX starts at originX, and so on. The id of cell
// (cx, cy, cz) is cx + cz * stepZ + cy * stepY with stepZ = dimX and stepY = dimX * dimZ; every id
// is below 2^32.
struct WeaverGrid {
    float cellSize = 1.0f;
    float originX = 0.0f, originY = 0.0f, originZ = 0.0f;
    unsigned int originCellX = 0, originCellY = 0, originCellZ = 0;
    unsigned int dimX = 1, dimY = 1, dimZ = 1;
    unsigned int stepZ = 1, stepY = 1;
};

// Marks an empty slot of the hash table.
constexpr unsigned int kNoPoint = 0xFFFFFFFFu;
// Slots per bucket of the hash table (slot-major: slot s of bucket b at s * H + b).
constexpr unsigned int kBucketSlots = 5;
// Neighbours kept per point, and the triples their pairs make.
constexpr unsigned int kMaxNeighbours = 21;
constexpr unsigned int kTriplesPerPoint = 210;
// Test points kept per candidate triple.
constexpr unsigned int kMaxTestPoints = 20;
