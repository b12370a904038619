/*
 * Builds and fills a Maya point set for a node's output. The set is created with the node's own
 * arrays first, and the input's other arrays are copied through, optionally filtered by a
 * per-point mask. The node's arrays are then filled from host float or unsigned tables, or their
 * storage is handed to device work. Finally the data is put on the output plug and the plug is
 * marked clean. Failures return a status: either through STATUS_RETURN_ON_ERROR, or through
 * checkFiniteVectors when stored values are not finite.
 */
#include "common/pointSetOutput.h"

#include <maya/MIntArray.h>
#include <maya/MVectorArray.h>

#include <cmath>

#include "common/arrayCopy.h"
#include "common/pointSetInput.h"
#include "common/statusCheck.h"

MStatus createPassThroughSet(MFnArrayAttrsData& input, std::initializer_list<ProducedArray> produced,
                             MFnArrayAttrsData& output, MObject& data,
                             const MStringArray& alsoSkipped, const std::vector<char>* mask) {
    MStatus status;
    data = output.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    // Produced names join the skip list, so an input array with the same name is not copied over
    // the node's own, empty array.
    MStringArray skipped = alsoSkipped;
    for (const ProducedArray& array : produced) {
        skipped.append(array.name);
        if (array.kind == MFnArrayAttrsData::kVectorArray) output.vectorArray(array.name, &status);
        else if (array.kind == MFnArrayAttrsData::kIntArray) output.intArray(array.name, &status);
        else output.doubleArray(array.name, &status);
        STATUS_RETURN_ON_ERROR(status, std::string("in fnArrayAttrsData.vectorArray(") + array.name + ")\n");
    }
    // The mask keeps only points whose byte is non-zero, so copied arrays can be shorter than the
    // input's.
    if (mask) copyArraysByMask(output, input, skipped, *mask);
    else copyAttributes(output, input, skipped);
    return MS::kSuccess;
}

MStatus storeVectors(MFnArrayAttrsData& output, const char* name, const float* values,
                     unsigned int count, unsigned int components, const MString& lead) {
    MStatus status;
    // Because the array shares the set's storage, setLength and the writes below change the set
    // itself, with nothing to set back.
    MVectorArray array = output.vectorArray(name, &status);  // shares the set's storage
    STATUS_RETURN_ON_ERROR(status, std::string("in fnArrayAttrsData.vectorArray(") + name + ")\n");
    array.setLength(count);
    bool finite = true;
    // values moves on by components floats per vector; with 2 components z is 0, so the floats (1,
    // 2) store the vector (1, 2, 0).
    for (unsigned int i = 0; i < count; ++i, values += components) {
        const float z = components == 3 ? values[2] : 0.0f;
        // Every vector is still stored after a non-finite one is seen; the message comes once,
        // from the filled array.
        finite = finite && std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(z);
        array[i] = MVector(values[0], values[1], z);
    }
    if (finite) return MS::kSuccess;
    checkFiniteVectors(array, lead, name);
    return MS::kFailure;
}

MStatus vectorArrayStorage(MFnArrayAttrsData& output, const char* name, unsigned int count, double*& storage) {
    // Device work writes through storage as a flat run of doubles, which holds only if each
    // MVector is exactly three doubles with no padding.
    static_assert(sizeof(MVector) == 3 * sizeof(double), "vector arrays hold x, y, z doubles in turn");
    MStatus status;
    MVectorArray array = output.vectorArray(name, &status);  // shares the set's storage
    STATUS_RETURN_ON_ERROR(status, std::string("in fnArrayAttrsData.vectorArray(") + name + ")\n");
    array.setLength(count);
    // The pointer points into the set's array as sized here; device work writes 3 * count doubles
    // through it.
    storage = count ? &array[0].x : nullptr;
    return MS::kSuccess;
}

MStatus checkFilledVectors(MFnArrayAttrsData& output, const char* name, bool notFinite, const MString& lead) {
    if (!notFinite) return MS::kSuccess;
    // The filled array is read back from the set and passed to checkFiniteVectors, which does the
    // reporting.
    checkFiniteVectors(output.getVectorData(name), lead, name);
    return MS::kFailure;
}

MStatus storeInts(MFnArrayAttrsData& output, const char* name, const unsigned int* values,
                  unsigned int count) {
    MStatus status;
    MIntArray array = output.intArray(name, &status);
    STATUS_RETURN_ON_ERROR(status, std::string("in fnArrayAttrsData.intArray(") + name + ")\n");
    array.setLength(count);
    for (unsigned int i = 0; i < count; ++i) array[i] = static_cast<int>(values[i]);
    return MS::kSuccess;
}

MStatus setOutputData(MDataBlock& block, const MObject& outputAttribute, const MPlug& plug,
                      const MObject& data, const char* outputValueText, const char* setText) {
    MStatus status;
    MDataHandle handle = block.outputValue(outputAttribute, &status);
    STATUS_RETURN_ON_ERROR(status, outputValueText);
    STATUS_RETURN_ON_ERROR(handle.set(data), setText);
    // The plug is marked clean only after the data is set; either failure above returns before
    // this line.
    block.setClean(plug);
    return MS::kSuccess;
}

MStatus setOutputPoints(MDataBlock& block, const MObject& outputAttribute, const MPlug& plug,
                        const MObject& data) {
    // The same as setOutputData, with the outPoints message texts.
    return setOutputData(block, outputAttribute, plug, data, "in hOutArray = block.outputValue(outPoints).\n",
                         "handleOutPoints.set(outPointsArray)\n");
}

MStatus createVectorArrayData(MFnVectorArrayData& fn, MObject& data) {
    MStatus status;
    data = fn.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnVectorArrayData.create.\n");
    return MS::kSuccess;
}
