#include "pointSuite/attributes/zuPointsScaleKernels.h"

#include <utility>

#include "common/deviceArrays.h"
#include "common/deviceLaunch.h"
#include "common/gpuServices.h"
#include "common/vectorTables.h"
#include "pointSuite/attributes/attributeKernels.h"
#include "pointSuite/attributes/layerSampling.h"

__global__ void computeScale(float* scale, bool uniform, float scaleX, float scaleY, float scaleZ,
                             bool hasColor, float inColorFactor, const float* inColor,
                             unsigned short layersCount, const float* colors, const float* weights,
                             const short* layerTypes, const float* factors,
                             unsigned int meshPointsCount, const unsigned int* triIds,
                             const float* uvs, const unsigned int* samplesTriID, bool isRandom,
                             const float* randomNumbers, unsigned int randomsNumber,
                             float scaleRandomX, float scaleRandomY, float scaleRandomZ,
                             unsigned int samplesCount) {
    const unsigned int i = oneDimensionalThreadIndex();
    if (i >= samplesCount) return;
    float mx = 1.0f, my = 1.0f, mz = 1.0f;
    if (hasColor) {
        const float k = inColorFactor;
        const float* c = inColor + 3ull * i;
        mx = k * c[0] + (1.0f - k);
        if (!uniform) my = k * c[1] + (1.0f - k), mz = k * c[2] + (1.0f - k);
    }
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    if (layersCount > 0) {
        const TriangleCorners t = triangleCorners(triIds, samplesTriID[i]);
        const float u = uvs[2ull * i], v = uvs[2ull * i + 1];
        for (unsigned short l = 0; l < layersCount; ++l) {
            if (weights[l] == 0.0f) continue;
            const CornerColors c = cornerColors(colors, l, meshPointsCount, t);
            const float alpha = blendedAlpha(c, CornerBlend::fromFirstCorner, u, v);
            if (alpha == 0.0f) continue;
            const float r = blendedChannel(c, 0, CornerBlend::fromFirstCorner, u, v);
            const float g = blendedChannel(c, 1, CornerBlend::fromFirstCorner, u, v);
            const float b = blendedChannel(c, 2, CornerBlend::fromFirstCorner, u, v);
            if (layerTypes[l] == 0) {
                const float s = alpha * weights[l];
                mx = mx * (1.0f - s) + s * r;
                if (!uniform) my = my * (1.0f - s) + s * g, mz = mz * (1.0f - s) + s * b;
            } else if (layerTypes[l] == 1) {
                const float s = weights[l] * factors[l] * alpha;
                ax += s * r;
                if (!uniform) ay += s * g, az += s * b;
            }
        }
    }
    float x = scaleX * mx + ax;
    if (isRandom) x = (randomNumbers[i % randomsNumber] * scaleRandomX + scaleX * mx) + ax;
    float* out = scale + 3ull * i;
    if (uniform) {
        out[0] = out[1] = out[2] = x;
        return;
    }
    float y = scaleY * my + ay, z = scaleZ * mz + az;
    if (isRandom) {
        y = (randomNumbers[(i + 1) % randomsNumber] * scaleRandomY + scaleY * my) + ay;
        z = (randomNumbers[(i + 2) % randomsNumber] * scaleRandomZ + scaleZ * mz) + az;
    }
    out[0] = x, out[1] = y, out[2] = z;
}

DeviceResult computePointScales(ScaleInputs&& inputs, unsigned int n, double* scaleVectors,
                                bool& notFinite) {
    const ScaleSettings& settings = inputs.settings;
    LayerTables& layers = inputs.layers;
    thrust::device_vector<float> colors, weights, factors, randoms;
    DeviceTable<float> scale(3ull * n), color(std::move(inputs.color)), uvs(std::move(layers.uv));
    DeviceTable<unsigned int> triID(std::move(layers.triID));
    thrust::device_vector<short> types;
    thrust::device_vector<unsigned int> corners;
    upload(layers.colors, colors);
    upload(inputs.layerWeights, weights);
    upload(inputs.layerFactors, factors);
    upload(inputs.layerTypes, types);
    upload(layers.corners, corners);
    if (!makeRandomTable(settings.seed, inputs.randomCount, randoms)) return false;
    launchOneDimensional(computeScale, n, scale.get(), settings.uniform, settings.scale[0],
                         settings.scale[1], settings.scale[2], inputs.hasColor, settings.inColorFactor,
                         color.get(), layers.count, devicePointer(colors), devicePointer(weights),
                         devicePointer(types), devicePointer(factors), layers.vertexCount,
                         devicePointer(corners), uvs.get(), triID.get(),
                         settings.isRandom(), devicePointer(randoms), inputs.randomCount, settings.spread[0],
                         settings.spread[1], settings.spread[2], n);
    if (!kernelLaunchSucceeded("computeScale")) return false;
    return copyTableToVectors(scale, scaleVectors, n, 3, &notFinite);
}
