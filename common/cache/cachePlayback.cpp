/*
 * Turns cache frame files into the point set that a Maya node outputs. createCacheAttributes and
 * addCacheAttributes make the time, cachePath and outPoints attributes. readCacheInputs takes the
 * path and the time, in UI units, from the data block. readCacheFrameAt finds the frame's file,
 * first as given and then under the workspace root, and loads it. createPointSet builds an
 * array-attrs point set from the loaded maps, and setOutputPoints writes it to the plug and marks
 * the plug clean.
 */
#include "common/cache/cachePlayback.h"

#include <maya/MPxNode.h>

#include <maya/MDataHandle.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>

#include "common/statusCheck.h"

namespace {

// Prints the status's error string to stderr and hands the same status back, so a caller can
// report and return in one step.
MStatus reportFailure(const MStatus& status) {
    std::cerr << status.errorString() << std::endl;
    return status;
}

// Not found, or no status to be had: anything else (a directory too) counts as present.
bool isMissing(const std::string& path) {
    boost::system::error_code error;
    // The error_code overload reports failure through the status type, so an unreadable path comes
    // back as status_error and counts as missing.
    const boost::filesystem::file_type type = boost::filesystem::status(path, error).type();
    return type == boost::filesystem::file_not_found || type == boost::filesystem::status_error;
}

// loadCacheFrame returns before calling this on kRead. That case and kBadVectorMap both fall out
// of the switch to the vector-map message.
MString failureMessage(CacheReadResult result, const std::string& path) {
    switch (result) {
        case CacheReadResult::kCannotOpen:
            return MString("zuPointsCache: can not open cache file ") + path.c_str();
        case CacheReadResult::kBadHeader:
            return MString("zuPointsCache: not a cache file (bad archive header): ") + path.c_str();
        case CacheReadResult::kOtherSystem:
            return MString("zuPointsCache: the cache file was written by a build for another system "
                           "(its binary archive's native sizes or byte order differ from this "
                           "build's), so it can not be read here: ") +
                   path.c_str();
        case CacheReadResult::kBadIntMap:
            return "Failed to load cache data (int map)";
        case CacheReadResult::kBadDoubleMap:
            return "Failed to load cache data (double map)";
        case CacheReadResult::kBadVectorMap:
        case CacheReadResult::kRead:
            break;
    }
    return "Failed to load cache data (vector map)";
}

}  // namespace

MStatus createCacheAttributes(CacheAttributes& attributes) {
    MStatus status;
    MFnUnitAttribute unit;
    // Defaults to 0.0, which cacheFrameOf turns into frame 0.
    attributes.time = unit.create("time", "tm", MFnUnitAttribute::kTime, 0.0, &status);
    if (!status) return reportFailure(status);

    MFnTypedAttribute typed;
    attributes.cachePath =
        typed.create("cachePath", "cp", MFnData::kString, MObject::kNullObj, &status);
    if (!status) return reportFailure(status);
    STATUS_CHECK(typed.setStorable(true));
    STATUS_CHECK(typed.setReadable(true));
    STATUS_CHECK(typed.setWritable(true));
    STATUS_CHECK(typed.setKeyable(false));

    // Neither storable nor writable: its value only ever comes from a compute.
    attributes.outPoints =
        typed.create("outPoints", "op", MFnData::kDynArrayAttrs, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in MFnData::kDynArrayAttrs.\n");
    STATUS_CHECK(typed.setStorable(false));
    STATUS_CHECK(typed.setWritable(false));
    STATUS_CHECK(typed.setKeyable(false));
    return MS::kSuccess;
}

MStatus addCacheAttributes(MObject& time, MObject& cachePath, MObject& outPoints) {
    CacheAttributes attributes;
    MStatus status = createCacheAttributes(attributes);
    if (!status) return status;
    time = attributes.time;
    cachePath = attributes.cachePath;
    outPoints = attributes.outPoints;
    // Adds the attributes in the order time, cachePath, outPoints and stops at the first failure,
    // leaving any earlier ones added.
    for (const MObject* attribute : {&time, &cachePath, &outPoints}) {
        status = MPxNode::addAttribute(*attribute);
        if (!status) return status;
    }
    return MS::kSuccess;
}

MStatus readCacheInputs(MDataBlock& block, const CacheAttributes& attributes, CacheInputs& inputs) {
    MStatus status;
    MDataHandle pathHandle = block.inputValue(attributes.cachePath, &status);
    if (!status) return reportFailure(status);
    inputs.cachePath = pathHandle.asString();
    MDataHandle timeHandle = block.inputValue(attributes.time, &status);
    STATUS_RETURN_ON_ERROR(status, "getting time data handle\n");
    // Frames in the current UI time unit, which may be fractional.
    inputs.frames = timeHandle.asTime().as(MTime::uiUnit());
    return MS::kSuccess;
}

// Truncates toward zero and clamps to the int range: 12.9 gives 12, -2.5 gives -2, 3e9 gives
// INT_MAX and NaN gives 0.
int cacheFrameOf(double frames) {
    if (std::isnan(frames)) return 0;
    if (frames >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (frames <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(frames);
}

CacheFileLookup findCacheFrameFile(const MString& cachePath, int frame, std::string& path) {
    // The name as given is tried first, relative to the current directory unless it is absolute.
    path = cacheFrameFileName(cachePath.asChar(), frame);
    if (!isMissing(path)) return CacheFileLookup::kPresent;
    MString root;
    // Asks for the project root with display and undo both off.
    if (!MGlobal::executeCommand("workspace -q -rd;", root, false, false)) {
        MGlobal::displayError("frameStore: cannot get workspace");
        return CacheFileLookup::kNoProjectRoot;
    }
    // The root is prefixed as it stands, with no separator added: a root of "/proj/" and
    // "cache/crowd_3.zuc" give "/proj/cache/crowd_3.zuc".
    path = root.asChar() + path;
    return isMissing(path) ? CacheFileLookup::kMissing : CacheFileLookup::kPresent;
}

MStatus loadCacheFrame(const std::string& path, CacheFrame& frame) {
    const CacheReadResult result = readCacheFrame(path, frame);
    if (result == CacheReadResult::kRead) return MS::kSuccess;
    MGlobal::displayError(failureMessage(result, path));
    return MS::kFailure;
}

// A missing file is not a failure: it gives success with a warning and present false. Only a
// failed root query or a failed load returns kFailure.
MStatus readCacheFrameAt(const MString& cachePath, int frame, CacheFrame& data, bool& present) {
    present = false;
    std::string path;
    switch (findCacheFrameFile(cachePath, frame, path)) {
        case CacheFileLookup::kNoProjectRoot:
            return MS::kFailure;
        case CacheFileLookup::kMissing:
            MGlobal::displayWarning(MString("No cache found for frame ") + frame + ": " +
                                    path.c_str());
            return MS::kSuccess;
        case CacheFileLookup::kPresent:
            break;
    }
    MStatus status = loadCacheFrame(path, data);
    // present is true only when the file was found and every map loaded.
    present = status == MS::kSuccess;
    return status;
}

MStatus CachePointSet::create() {
    MStatus status;
    data_ = set_.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    return MS::kSuccess;
}

// Vector arrays hold x, y, z triples, so the length must divide by 3: 9 floats make 3 points,
// while 7 floats fail.
bool holdsWholePoints(const std::vector<float>& values) {
    if (values.size() % 3 == 0) return true;
    MGlobal::displayError("zuPointsCache: invalid vector length");
    return false;
}

// Gives the signed value of the same 32-bit pattern: stored bits 4294967295 read back as -1.
// bitsFromInt is the reverse.
int intFromBits(unsigned int bits) {
    int value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

unsigned int bitsFromInt(int value) { return static_cast<unsigned int>(value); }

// The int and double arrays are added first. A vector array of bad length then stops the build
// with kFailure and leaves data untouched.
MStatus createPointSet(const CacheFrame& frame, MObject& data) {
    CachePointSet set;
    MStatus status = set.create();
    if (!status) return status;
    for (const auto& [name, values] : frame.ints) {
        const unsigned int* bits = values.data();
        set.addInts(name, countOf(values), [bits](unsigned int i) { return intFromBits(bits[i]); });
    }
    for (const auto& [name, values] : frame.doubles) {
        const double* numbers = values.data();
        set.addDoubles(name, countOf(values), [numbers](unsigned int i) { return numbers[i]; });
    }
    for (const auto& [name, values] : frame.vectors) {
        if (!holdsWholePoints(values)) return MS::kFailure;
        const float* xyz = values.data();
        // countOf(values) / 3 points, point i built from floats 3i, 3i+1 and 3i+2.
        status = set.addVectors(name, countOf(values) / 3, [xyz](unsigned int i) {
            return MVector(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        });
        if (!status) return status;
    }
    // data is assigned only once every array has been added.
    data = set.data();
    return MS::kSuccess;
}

MStatus setOutputPoints(MDataBlock& block, const MPlug& plug, const MObject& data) {
    MStatus status = setOutputPointsLeavingDirty(block, plug, data);
    if (!status) return status;
    STATUS_CHECK(block.setClean(plug));
    return MS::kSuccess;
}

// Sets the output handle without calling setClean, so the plug stays dirty.
MStatus setOutputPointsLeavingDirty(MDataBlock& block, const MPlug& plug, const MObject& data) {
    MStatus status;
    MDataHandle handle = block.outputValue(plug, &status);
    STATUS_RETURN_ON_ERROR(status, "in handle = block.outputValue(outPoints).\n");
    status = handle.set(data);
    STATUS_RETURN_ON_ERROR(status, "handle.set(outPointsArray)\n");
    return MS::kSuccess;
}
