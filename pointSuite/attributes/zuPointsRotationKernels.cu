#include "pointSuite/attributes/zuPointsRotationKernels.h"

#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/attributes/attributeKernels.h"
#include "pointSuite/attributes/directionFrame.h"
#include "pointSuite/attributes/layerSampling.h"

namespace {

constexpr double kPi = 3.14159265359;

}  // namespace

__global__ void computeDirectionVector(
    const float* samples, const unsigned int* samplesTriID, const float* normal, float x0, float y0,
    float z0, bool hasColor, bool addMode, float inColorFactor, const float* inColor,
    unsigned short layersCount, const float* colors, const float* weights, const short* layerTypes,
    short activeLayer, unsigned int meshPointsCount, const unsigned int* triIds, const float* uvs,
    float offsetR, float offsetG, float offsetB, bool isRandom, const float* randomData,
    const float* randomNumbers, unsigned int randomsNumber, bool hasHistoryColors, float* rgb,
    float* directionVector, float* upVector, bool* visible, bool computeLocalAim,
    const float* meshPoints, float* intersection, float* distanceToEdge, unsigned int numSamples) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= numSamples) return;
    const unsigned long long k3 = 3ull * i;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (hasHistoryColors) r = rgb[k3], g = rgb[k3 + 1], b = rgb[k3 + 2];
    if (hasColor) {
        const float f = inColorFactor;
        const float* c = inColor + k3;
        if (!addMode) {
            r = clampTo(r * (1.0f - f) + c[0] * f, -1.0f, 1.0f);
            g = g * (1.0f - f) + c[1] * f;
            b = b * (1.0f - f) + c[2] * f;
        } else {
            r = clampTo(r + f * (2.0f * c[0] - 1.0f), -1.0f, 1.0f);
            g = g + f * (2.0f * c[1] - 1.0f);
            b = b + f * (2.0f * c[2] - 1.0f);
        }
    }
    if (layersCount > 0) {
        const TriangleCorners t = triangleCorners(triIds, samplesTriID[i]);
        const float u = uvs[2ull * i], v = uvs[2ull * i + 1];
        for (unsigned short l = 0; l < layersCount; ++l) {
            if (activeLayer > -1 && l != static_cast<unsigned short>(activeLayer)) continue;
            const CornerColors c = cornerColors(colors, l, meshPointsCount, t);
            const float alpha = blendedAlpha(c, CornerBlend::byWeights, u, v);
            if (layerTypes[l] == 1 && static_cast<double>(alpha) == 0.0) {
                visible[i] = false;
                continue;
            }
            visible[i] = true;
            const float w = weights[l];
            if (static_cast<double>(w) == 0.0 || static_cast<double>(alpha) == 0.0) continue;
            const float cr = blendByWeights(clampTo(c.first[0], -1.0f, 1.0f), clampTo(c.second[0], -1.0f, 1.0f),
                                            clampTo(c.third[0], -1.0f, 1.0f), u, v);
            const float cg = blendedChannel(c, 1, CornerBlend::byWeights, u, v);
            const float cb = blendedChannel(c, 2, CornerBlend::byWeights, u, v);
            const float k = alpha * w;
            if (layerTypes[l] == 0) {
                r = clampTo(r * (1.0f - k) + k * cr, -1.0f, 1.0f);
                g = g * (1.0f - k) + k * cg;
                b = b * (1.0f - k) + k * cb;
            } else if (layerTypes[l] == 1) {
                r = clampTo(r + k * (2.0f * cr - 1.0f), -1.0f, 1.0f);
                g = g + k * (2.0f * cg - 1.0f);
                b = b + k * (2.0f * cb - 1.0f);
            }
        }
    }
    r = clampTo(r + offsetR, -1.0f, 1.0f);
    g = g + offsetG;
    b = b + offsetB;
    if (isRandom) {
        const float* rd = randomData;
        auto rn = [&](unsigned int k) { return randomNumbers[(i + k) % randomsNumber]; };
        const float speedR = rd[3] + rn(3) * (rd[6] - rd[3]);
        const float speedG = rd[4] + rn(4) * (rd[7] - rd[4]);
        const float speedB = rd[5] + rn(5) * (rd[8] - rd[5]);
        const float phaseR = static_cast<float>(static_cast<double>(rn(6)) * kPi + static_cast<double>(rd[9] * speedR));
        const float phaseG = static_cast<float>(static_cast<double>(rn(7)) * kPi + static_cast<double>(rd[10] * speedG));
        const float phaseB = static_cast<float>(static_cast<double>(rn(8)) * kPi + static_cast<double>(rd[11] * speedB));
        r = clampTo(r + rd[0] * (2.0f * rn(0) - 1.0f) + rd[12] * cosf(phaseR), -1.0f, 1.0f);
        g = g + rd[1] * (2.0f * rn(1) - 1.0f) + rd[13] * cosf(phaseG);
        b = b + rd[2] * (2.0f * rn(2) - 1.0f) + rd[14] * cosf(phaseB);
    }

    const Vec3 n = usableNormal({normal[k3], normal[k3 + 1], normal[k3 + 2]});
    const Vec3 p = {samples[k3], samples[k3 + 1], samples[k3 + 2]};
    const Vec3 dir = aimDirection(p, n, {x0, y0, z0});
    if (computeLocalAim) {
        const TriangleCorners t = triangleCorners(triIds, samplesTriID[i]);
        const unsigned int corners[4] = {t.first, t.second, t.third, t.first};
        for (int e = 0; e < 3; ++e) {
            const float* a = meshPoints + 3ull * corners[e];
            const float* c = meshPoints + 3ull * corners[e + 1];
            edgeMeasure(p, dir, {a[0], a[1], a[2]}, {c[0], c[1], c[2]}, intersection[k3 + e], distanceToEdge[k3 + e]);
        }
    }
    Vec3 aim, up;
    channelFrame(n, dir, r, g, b, aim, up);
    directionVector[k3] = aim.x, directionVector[k3 + 1] = aim.y, directionVector[k3 + 2] = aim.z;
    upVector[k3] = up.x, upVector[k3 + 1] = up.y, upVector[k3 + 2] = up.z;
    rgb[k3] = r, rgb[k3 + 1] = g, rgb[k3 + 2] = b;
}

struct RotationTables::Tables {
    DeviceTable<float> position, normal, color, uvs;
    DeviceTable<float> results[5];  // by Result
    DeviceTable<unsigned int> triID;
    thrust::device_vector<float> colors, weights, randoms, randomData, points;
    thrust::device_vector<unsigned int> corners;
    thrust::device_vector<short> types;
    thrust::device_vector<bool> visible;
    unsigned int count = 0;
    bool hasHistoryColors = false;
};

RotationTables::RotationTables() : tables_(new Tables) {}

RotationTables::~RotationTables() = default;

DeviceResult RotationTables::uploadPoints(const std::string& lead, const double* position, const double* normal,
                                          const double* rgb, unsigned int count) {
    Tables& t = *tables_;
    t.count = count;
    t.hasHistoryColors = rgb != nullptr;
    DeviceResult result = uploadVectorsAsFloats(lead + ": 'position'", position, count, 3, t.position);
    if (result) result = uploadVectorsAsFloats(lead + ": 'normal'", normal, count, 3, t.normal);
    if (result && rgb)
        result = uploadVectorsAsFloats(lead + ": 'rotationRGB'", rgb, count, 3, t.results[rotationRGB]);
    return result;
}

bool RotationTables::computeFrames(const RotationSettings& settings, DirectionInputs&& inputs) {
    Tables& t = *tables_;
    const unsigned int n = t.count;
    DeviceTable<float>* results = t.results;
    if (!t.hasHistoryColors) results[rotationRGB] = DeviceTable<float>(3ull * n);
    results[aimDirection] = DeviceTable<float>(3ull * n);
    results[aimWorldUp] = DeviceTable<float>(3ull * n);
    results[intersection] = DeviceTable<float>(settings.localAim ? 3ull * n : 0);
    results[distanceToEdge] = DeviceTable<float>(settings.localAim ? 3ull * n : 0);
    t.color = DeviceTable<float>(std::move(inputs.color));
    LayerTables& layers = inputs.layers;
    t.uvs = DeviceTable<float>(std::move(layers.uv));
    t.triID = DeviceTable<unsigned int>(std::move(layers.triID));
    t.visible.assign(n, true);
    upload(layers.colors, t.colors);
    upload(inputs.weights, t.weights);
    upload(inputs.types, t.types);
    upload(layers.corners, t.corners);
    upload(inputs.meshPoints, t.points);
    const unsigned int randomCount = inputs.randomCount;
    if (settings.isRandom) {
        t.randomData.assign(settings.randomData, settings.randomData + 15);
        if (!makeRandomTable(settings.seed, randomCount, t.randoms)) return false;
    }
    launchOneDimensional(computeDirectionVector, n, t.position.get(), t.triID.get(), t.normal.get(), settings.target[0],
                         settings.target[1], settings.target[2], inputs.hasColor, settings.addMode,
                         settings.inColorFactor, t.color.get(), layers.count, devicePointer(t.colors),
                         devicePointer(t.weights), devicePointer(t.types), inputs.activeLayer, layers.vertexCount,
                         devicePointer(t.corners), t.uvs.get(), settings.offset[0], settings.offset[1],
                         settings.offset[2], settings.isRandom, devicePointer(t.randomData), devicePointer(t.randoms),
                         randomCount, t.hasHistoryColors, results[rotationRGB].get(), results[aimDirection].get(),
                         results[aimWorldUp].get(), devicePointer(t.visible), settings.localAim,
                         devicePointer(t.points), results[intersection].get(), results[distanceToEdge].get(), n);
    return kernelLaunchSucceeded("computeDirectionVector");
}

void RotationTables::download(Result k, std::vector<float>& values) {
    DeviceTable<float>& table = tables_->results[k];
    const float* host = table.hostValues(values);
    if (host != values.data()) values.assign(host, host + table.size());
}

void RotationTables::downloadVisible(std::vector<char>& mask) {
    mask.resize(tables_->count);
    thrust::copy(tables_->visible.begin(), tables_->visible.end(), mask.begin());
}

bool RotationTables::copyToVectors(Result k, double* vectors, unsigned int count, bool& notFinite) {
    return copyTableToVectors(tables_->results[k], vectors, count, 3, &notFinite);
}
