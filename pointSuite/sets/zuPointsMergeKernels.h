#pragma once
// The device side of zuPointsMerge over plain host tables: the choice of the second set's points
// when its ids repeat, and the blend of the first set's arrays towards the second's.
#include <cstddef>
#include <memory>
#include <vector>

// Type codes of the blended arrays, as the kernel reads them.
enum BlendCode : unsigned short { kBlendDouble = 0, kBlendInt = 1, kBlendVector = 2 };

// The positions of the points of a set (their ids read as unsigned) whose ids are unique within
// it, keeping for a repeated id its last point in the set's order; empty when every id is
// unique already.
std::vector<unsigned int> lastPointOfEachId(const std::vector<unsigned int>& ids);

// The device bytes lastPointOfEachId(ids) takes while it runs.
unsigned long long lastPointOfEachIdBytes(const std::vector<unsigned int>& ids);

// ints[i] = values[i] truncated toward zero as the device converts a blended int (saturating at
// the ends of the int range, NaN giving 0), for i < count.
void blendedAsInts(const float* values, unsigned int count, int* ints);

// The arrays of one merge, held as device tables between the blend and the reading of its
// results.
class PointBlend {
public:
    PointBlend();
    ~PointBlend();
    PointBlend(const PointBlend&) = delete;
    PointBlend& operator=(const PointBlend&) = delete;

    // Takes over one array to blend: `first` holds the first set's values of every point,
    // `second` the second set's of the points blended in, one float per point (three for
    // kBlendVector).
    void addArray(BlendCode code, std::vector<float>&& first, std::vector<float>&& second);

    // Blends every array added, in place in its first table: each point of the second set whose
    // id ids2[i] is among ids1 moves towards it by `factor` (times fallof[i] when fallof is not
    // empty; it then holds one weight per entry of ids2). ids2 must be unique. False, written on
    // standard output, when the launch fails.
    bool blend(const std::vector<unsigned int>& ids1, const std::vector<unsigned int>& ids2,
               const std::vector<float>& fallof, float factor);

    // The device bytes blend takes beside the tables added, for `arrays` arrays, the first set's
    // ids ids1 and count2 ids of the second set, with a fallof weight each when hasFallof.
    static unsigned long long blendBytes(const std::vector<unsigned int>& ids1, unsigned int count2,
                                         bool hasFallof, size_t arrays);

    // The values of the `array`-th array added, after the blend; `scratch` receives them where
    // a copy is needed.
    const float* blended(size_t array, std::vector<float>& scratch);

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};
