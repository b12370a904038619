#pragma once
// The device side of zuPointsSelection, for its compute: the selection of the input's points,
// held on the device from the first stage to the last. Plain types only.
#include <memory>
#include <string>
#include <vector>

#include "common/deviceResult.h"
#include "pointSuite/sets/conditionParser.h"

// The numbers of the random table that drawByColour draws from.
constexpr unsigned int kSelectionRandomTableSize = 1000;

// What the colour stage draws against. The red vertex colours, the corners and the triangles
// are read with hasVertexColor, the inColor values with hasColor.
struct ColourDraw {
    bool hasVertexColor = false, hasColor = false;
    unsigned int vertexCount = 0;
    std::vector<float> red;             // the mesh's red vertex colours, one per vertex
    std::vector<float> inColor;         // inColor's x, one per point
    std::vector<unsigned int> corners;  // the mesh's triangle corners, three per triangle
    std::vector<unsigned int> triID;    // each point's triangle
};

// The selection of `count` points on the device: every point selected when made. The stages
// run in the node's order, each over every point.
class SelectedPoints {
public:
    explicit SelectedPoints(unsigned int count);
    ~SelectedPoints();
    SelectedPoints(const SelectedPoints&) = delete;
    SelectedPoints& operator=(const SelectedPoints&) = delete;

    // Keeps each point's (u, v), the first two of the `count` vectors `uv` (x, y, z doubles in
    // turn) as floats, for drawByColour. A failure with uploadVectorsAsFloats' error (led by
    // `what`) for a coordinate that is not finite as a float.
    DeviceResult uploadSurfaceCoordinates(const std::string& what, const double* uv,
                                          unsigned int count);

    // Point i is selected when number i mod kSelectionRandomTableSize of the random table seeded
    // 123 lies below its colour: the red vertex colour blended at its (u, v) with hasVertexColor,
    // else its inColor value with hasColor, else 0. Takes over the tables of `colour` and lets
    // the surface coordinates go. False when the random table or the launch failed (written on
    // standard output).
    bool drawByColour(ColourDraw& colour);

    // The next operand slot of the conditions: `values`, one float per point (taken over).
    void addOperand(std::vector<float>&& values);

    // Deselects each point at the first comparison of `lists` that fails over the operand slots
    // added, then selects the points whose id (slot pointIdPosition) is among lists.idToAdd;
    // lets the operands go. False when the launch failed (written on standard output).
    bool applyConditions(const ConditionLists& lists);

    // Deselects each point whose "normal" (the first three of the `count` vectors `normals`, as
    // floats) leans away from the unit direction (x, y, z): range + direction . normal < 0. A
    // failure with uploadVectorsAsFloats' error (led by `what`) for a normal that is not finite
    // as a float; a failure without an error when the launch failed (written on standard
    // output).
    DeviceResult applyFacing(const std::string& what, const double* normals, unsigned int count,
                             float range, float x, float y, float z);

    // One byte per point: 1 for a selected point, 0 for the others.
    std::vector<char> mask() const;

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};
