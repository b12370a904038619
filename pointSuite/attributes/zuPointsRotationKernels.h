#pragma once
// The device side of zuPointsRotation, in plain types for its compute: the tables of the
// direction kernel, filled from the host's arrays, and its results read back.
#include <memory>
#include <string>
#include <vector>

#include "common/deviceResult.h"
#include "common/layerTables.h"

// The settings compute reads besides the arrays, checked and clamped.
struct RotationSettings {
    float target[3] = {0, 0, 0};
    bool addMode = false, localAim = false;
    float inColorFactor = 1;
    int activeLayer = -1;
    float offset[3] = {0, 0, 0};  // R, then G and B in turns
    unsigned int seed = 0;
    float randomData[15] = {};
    bool isRandom = false;
};

// What the direction kernel reads besides the point arrays and the settings, as host tables
// that the device side takes over.
struct DirectionInputs {
    bool hasColor = false;
    std::vector<float> color;           // inColor: x, y, z per point
    LayerTables layers;                 // the vertex-colour layers and the points' triangles
    short activeLayer = -1;             // the one layer applied, or -1 for every layer
    std::vector<float> weights;         // per layer
    std::vector<short> types;           // per layer
    std::vector<float> meshPoints;      // x, y, z per vertex, for the edge measures
    unsigned int randomCount = 0;       // the numbers of the random table, with settings.isRandom
};

// The device tables of one compute, from the upload of the points until their results are read
// back; released with the object.
class RotationTables {
public:
    // The arrays the kernel writes, 3 floats per point each.
    enum Result { aimDirection, aimWorldUp, rotationRGB, intersection, distanceToEdge };

    RotationTables();
    ~RotationTables();
    RotationTables(const RotationTables&) = delete;
    RotationTables& operator=(const RotationTables&) = delete;

    // Uploads "position", "normal" and, when rgb is given, the incoming "rotationRGB" channels of
    // `count` points (x, y, z doubles in turn) as floats, in that order. A coordinate beyond the
    // float range is refused: a failure with the error lead + ": '<array>': entry <i> is not a
    // finite float".
    DeviceResult uploadPoints(const std::string& lead, const double* position, const double* normal,
                              const double* rgb, unsigned int count);

    // Makes the random table (inputs.randomCount numbers from settings.seed) when settings.isRandom
    // and runs computeDirectionVector over the uploaded points. False when the random table or the
    // launch failed (written on standard output).
    bool computeFrames(const RotationSettings& settings, DirectionInputs&& inputs);

    // Result k of every point on the host (intersection and distanceToEdge hold values only with
    // localAim).
    void download(Result k, std::vector<float>& values);
    // One byte per point: 1 where the point stays visible, 0 where an additive layer hid it.
    void downloadVisible(std::vector<char>& mask);
    // Writes result k of the first `count` points into `vectors` (x, y, z doubles in turn),
    // setting notFinite to whether a value is NaN or infinite. False when the copy could not be
    // launched.
    bool copyToVectors(Result k, double* vectors, unsigned int count, bool& notFinite);

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};
