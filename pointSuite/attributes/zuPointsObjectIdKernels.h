#pragma once
// The device work of zuPointsObjectId, for its compute: the object index of every point from the
// randomId candidates, the mesh's layers and the per-point colour (computePointId in
// attributeKernels.h).
#include <memory>
#include <vector>

#include "common/deviceResult.h"
#include "common/layerTables.h"

// What the indices of the points are picked from.
struct ObjectIdInputs {
    unsigned int baseId = 0;
    std::vector<unsigned int> candidateIds;  // the randomId candidates in stored order
    std::vector<float> candidateWeights;     // their weights, none negative
    LayerTables layers;
    std::vector<unsigned int> layerIds;      // red, green, blue index per layer
    bool hasColor = false;
    std::vector<float> color;                // x, y, z per point, with hasColor
    unsigned int colorIds[3] = {0, 0, 0};    // the indices of inColor's red, green and blue
    unsigned int seed = 0;
    unsigned int randomCount = 0;            // the draws of the random table seeded with seed
};

// The object indices computeObjectIds leaves on the device.
class ObjectIndexTable {
public:
    ObjectIndexTable();
    ~ObjectIndexTable();

    // After a successful computeObjectIds: the indices on the host, valid while the table lives.
    const unsigned int* hostValues();

private:
    friend DeviceResult computeObjectIds(ObjectIdInputs&& inputs, unsigned int n,
                                         ObjectIndexTable& indices);
    struct Storage;
    std::unique_ptr<Storage> storage_;
};

// Computes the object index of each of the n points into `indices`, the candidates' weights
// summed into a running sum first. Takes over the inputs' tables. A failure is written where it
// happens (the random table, the launch) and carries no error.
DeviceResult computeObjectIds(ObjectIdInputs&& inputs, unsigned int n,
                              ObjectIndexTable& indices);
