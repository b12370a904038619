#pragma once
// The device work of zuPointsScale, for its compute: the scale of every point from the node's
// settings, the per-point colour and the mesh's layers (computeScale in attributeKernels.h).
#include <vector>

#include "common/deviceResult.h"
#include "common/layerTables.h"

// The node's settings as the scale kernel takes them.
struct ScaleSettings {
    bool uniform = true;
    float scale[3] = {1, 1, 1};
    float spread[3] = {0, 0, 0};
    float inColorFactor = 1;
    unsigned int seed = 0;

    bool isRandom() const { return spread[0] != 0 || spread[1] != 0 || spread[2] != 0; }
};

// What the scales of the points are made of.
struct ScaleInputs {
    ScaleSettings settings;
    unsigned int randomCount = 0;  // the draws of the random table seeded with settings.seed
    bool hasColor = false;
    std::vector<float> color;      // x, y, z per point, with hasColor
    LayerTables layers;
    std::vector<short> layerTypes;  // per layer: 0 blends, 1 adds
    std::vector<float> layerWeights, layerFactors;
};

// Writes the scale of each of the n points into `scale` (x, y, z doubles per point: the storage
// of the output vector array) and sets notFinite to whether a component came out NaN or
// infinite. Takes over the inputs' tables. A failure is written where it happens (the random
// table, the launch, the conversion) and carries no error.
DeviceResult computePointScales(ScaleInputs&& inputs, unsigned int n, double* scale,
                                bool& notFinite);
