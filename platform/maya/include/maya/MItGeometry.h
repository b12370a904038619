#pragma once
#include <maya/MTypes.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MStatus.h>

#include <vector>

// Walks the points of one geometry (a mesh's vertices) in index order. Positions set through
// it are handed back to the geometry by its owner (the deformer base) after deform returns.
class OPENMAYA_EXPORT MItGeometry {
public:
    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MStatus reset();
    int index(MStatus* status = nullptr) const;
    int count(MStatus* status = nullptr) const;
    int exactCount(MStatus* status = nullptr) const { return count(status); }
    MPoint position(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
    MStatus setPosition(const MPoint& point, MSpace::Space space = MSpace::kObject);
    MStatus allPositions(MPointArray& points, MSpace::Space space = MSpace::kObject) const;
    MStatus setAllPositions(const MPointArray& points, MSpace::Space space = MSpace::kObject);

private:
    // The deformer base walks the points of each geometry it deforms, and takes them back.
    friend class MPxDeformerNode;
    explicit MItGeometry(MPointArray points) : points_(std::move(points)) {}

    MPointArray points_;
    unsigned int current_ = 0;
};
