/*
 * Maya-shaped wrappers around the device services for nodes whose compute still calls them
 * directly: they take MString and MVectorArray instead of plain strings and double pointers, and
 * they turn bool and DeviceResult answers into MStatus. The redefined CUDA_CALL_CHECK replaces the
 * one from gpuServices.h, so in any file that includes this header a failing call returns MStatus
 * kFailure, and the surrounding function must answer MStatus.
 */
#pragma once
// Transitional: the device services in the shapes that nodes not yet split into a host .cpp and
// a device .cu still call. Goes once every node is split.
#include <maya/MFnArrayAttrsData.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVectorArray.h>

#include "common/deviceArrays.h"
#include "common/deviceMemory.h"
#include "common/gpuServices.h"
#include "common/pointSetOutput.h"
#include "common/vectorTables.h"

#undef CUDA_CALL_CHECK
#define CUDA_CALL_CHECK(call)                                             \
    do {                                                                  \
        if (static_cast<int>(call) != 0) {                                \
            std::printf("Error at %s:%d\n", __FILE__, __LINE__);          \
            return MStatus(MS::kFailure);                                 \
        }                                                                 \
    } while (0)

// Goes through showDeviceResult, so a failed launch shows its error and also reaches perror; true
// only for kSuccess.
inline bool kernelLaunchSucceededOrShow(const char* kernelName) {
    return showDeviceResult(launchResult(kernelName)) == MS::kSuccess;
}

inline MStatus legacyRandomTable(unsigned long long seed, unsigned int count, thrust::device_vector<float>& table) {
    return makeRandomTable(seed, count, table) ? MS::kSuccess : MS::kFailure;
}

// An empty array passes nullptr with count 0; otherwise the MVectors' x, y, z doubles are read in
// turn as one flat buffer starting at the first x.
inline bool uploadVectorsAsFloats(const MString& what, const MVectorArray& vectors, unsigned int components,
                                  DeviceTable<float>& table) {
    const unsigned int count = vectors.length();
    return showDeviceResult(uploadVectorsAsFloats(std::string(what.asChar()), count ? &vectors[0].x : nullptr,
                                                  count, components, table)) == MS::kSuccess;
}

// The array is resized first, so its storage has room for count vectors before the table is
// written straight into it.
inline MStatus copyTableToVectors(DeviceTable<float>& table, MVectorArray& array, unsigned int count,
                                  unsigned int components = 3) {
    array.setLength(count);
    return copyTableToVectors(table, count ? &array[0].x : nullptr, count, components) ? MS::kSuccess
                                                                                       : MS::kFailure;
}

// Writes the table directly into the output set's own vector array, with no temporary copy;
// non-finite components are only reported after the whole copy, by checkFilledVectors.
inline MStatus storeVectorTable(MFnArrayAttrsData& output, const char* name, DeviceTable<float>& table,
                                unsigned int count, unsigned int components = 3, const MString& lead = MString()) {
    double* storage = nullptr;
    MStatus status = vectorArrayStorage(output, name, count, storage);
    if (!status) return status;
    bool notFinite = false;
    if (!copyTableToVectors(table, storage, count, components, &notFinite)) return MS::kFailure;
    return checkFilledVectors(output, name, notFinite, lead);
}
