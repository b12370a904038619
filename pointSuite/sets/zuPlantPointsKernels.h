#pragma once
// The device side of zuPlantPoints over plain host tables: the planting of points on a mesh and
// the aim frames they take from it.
#include <memory>
#include <string>
#include <vector>

#include "common/deviceResult.h"

// A vector array the planted points carry, as a point set holds it: x, y, z doubles per point
// (nullptr for no points). `what` leads the error when a value is not a finite float.
struct CarriedVectors {
    std::string what;
    const double* vectors = nullptr;
};

// The arrays a planting gives, a vector per point each.
enum class PlantedArray { position, aimDirection, aimWorldUp };

// The tables of one planting, held on the device between the planting and the reading of its
// arrays.
class PlantedPoints {
public:
    PlantedPoints();
    ~PlantedPoints();
    PlantedPoints(const PlantedPoints&) = delete;
    PlantedPoints& operator=(const PlantedPoints&) = delete;

    // Plants one point per entry of triID (its triangle, below the triangle count of `corners`)
    // on the mesh of meshPoints (x, y, z per vertex) and corners (three vertex ids per triangle),
    // from the arrays each point carries: carried[0..3] are "uv" (x and y read), "rotationRGB",
    // "intersection" and "distanceToEdge", each of triID.size() vectors. The first carried value
    // (in that order) that is not a finite float fails with the error
    // what + ": entry <i> is not a finite float"; a failed launch or runtime call prints
    // "Error at <file>:<line>" on standard output and answers a failure without error.
    DeviceResult plant(const CarriedVectors (&carried)[4], std::vector<unsigned int>&& triID,
                       const std::vector<float>& meshPoints,
                       const std::vector<unsigned int>& corners);

    // Writes the planted `array` into `vectors` (x, y, z doubles per point), setting notFinite
    // to whether a component came out NaN or infinite. False when the copy could not be launched.
    bool copyTo(PlantedArray array, double* vectors, bool* notFinite);

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};
