/*
 * Blends named arrays of a second point set into the first, matching points through their
 * "pointID" ints, and outputs a set of the first set's n points. merge reads both sets and the
 * "attributes" string list. It checks the ids and the second set's optional "fallof" weights. It
 * checks each named array: present in both sets, the same kind (vector, double or int), with
 * lengths equal to each set's id count. When the second set is empty or no array is named,
 * copyFirstSet passes the first set through. Otherwise the second set's repeated ids are reduced
 * to one point each, and every array is turned into float tables for PointBlend. These are blended
 * with factor and the fallof weights, then stored back in their own kind next to the first set's
 * copied arrays.
 */
#include "pointSuite/sets/zuPointsMerge.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/arrayCopy.h"
#include "common/deviceMemory.h"
#include "common/inputChecks.h"
#include "common/nodeAttributes.h"
#include "common/pointSetInput.h"
#include "common/pointSetOutput.h"
#include "common/statusCheck.h"
#include "pointSuite/sets/zuPointsMergeKernels.h"

const MTypeId zuPointsMerge::id(0xC2);
MObject zuPointsMerge::factor, zuPointsMerge::inPoints1, zuPointsMerge::inPoints2, zuPointsMerge::outPoints,
    zuPointsMerge::attributes;

namespace {

// The one message shared by every device memory check in merge.
const char kNoMemory[] = "zuPointsMerge: Not enough memory on GPU";

// The set must have "pointID" as an int array. A missing array and a wrong type each report their
// own message on the set's plug.
bool requireIds(PointSetInput& input) {
    MFnArrayAttrsData::Type kind = MFnArrayAttrsData::kInvalid;
    if (!input.set().checkArrayExist("pointID", kind)) {
        input.show(": missing 'pointID' attribute");
        return false;
    }
    if (kind != MFnArrayAttrsData::kIntArray) {
        input.show(": wrong type of 'pointID' attribute");
        return false;
    }
    return true;
}

// One array as floats (three per vector), for the points listed in `points` (all when empty).
std::vector<float> arrayAsFloats(MFnArrayAttrsData& set, const MString& name, MFnArrayAttrsData::Type kind,
                                 const std::vector<unsigned int>& points) {
    std::vector<float> values;
    // gather sizes values once and has read fill components floats per point; doubles and ints
    // fill one, vectors three.
    const auto gather = [&](unsigned int length, unsigned int components, auto&& read) {
        const size_t count = points.empty() ? length : points.size();
        values.resize(count * components);
        for (size_t p = 0; p < count; ++p) read(points.empty() ? static_cast<unsigned int>(p) : points[p], &values[p * components]);
    };
    if (kind == MFnArrayAttrsData::kVectorArray) {
        const MVectorArray a = set.getVectorData(name);
        gather(a.length(), 3, [&](unsigned int i, float* out) {
            out[0] = static_cast<float>(a[i].x), out[1] = static_cast<float>(a[i].y), out[2] = static_cast<float>(a[i].z);
        });
    } else if (kind == MFnArrayAttrsData::kDoubleArray) {
        const MDoubleArray a = set.getDoubleData(name);
        gather(a.length(), 1, [&](unsigned int i, float* out) { *out = static_cast<float>(a[i]); });
    } else {
        const MIntArray a = set.getIntData(name);
        gather(a.length(), 1, [&](unsigned int i, float* out) { *out = static_cast<float>(a[i]); });
    }
    return values;
}

// Stores `count` blended values (three floats per vector) as the array `name` of its kind.
MStatus storeBlended(MFnArrayAttrsData& output, const MString& name, MFnArrayAttrsData::Type kind,
                     const float* values, unsigned int count) {
    // Each array is resized to count. Vectors are rebuilt from three floats each, and doubles take
    // one float each.
    MStatus status;
    if (kind == MFnArrayAttrsData::kVectorArray) {
        MVectorArray a = output.vectorArray(name, &status);
        STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.vectorArray\n");
        a.setLength(count);
        for (unsigned int i = 0; i < count; ++i) a[i] = MVector(values[3ull * i], values[3ull * i + 1], values[3ull * i + 2]);
    } else if (kind == MFnArrayAttrsData::kDoubleArray) {
        MDoubleArray a = output.doubleArray(name, &status);
        STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.doubleArray\n");
        a.setLength(count);
        for (unsigned int i = 0; i < count; ++i) a[i] = values[i];
    } else {
        MIntArray a = output.intArray(name, &status);
        STATUS_RETURN_ON_ERROR(status, "in fnArrayAttrsData.intArray\n");
        a.setLength(count);
        // Int arrays are filled by blendedAsInts. The count check keeps &a[0] from indexing an
        // empty array.
        if (count > 0) blendedAsInts(values, count, &a[0]);
    }
    return MS::kSuccess;
}

// The second set's "fallof" values as blend weights: values below 0 or above 1 are taken at the
// nearer of them, as `factor` is; false, with a message naming the array, when one is not a
// finite float.
bool readFallofWeights(PointSetInput& second, std::vector<float>& weights) {
    if (!doublesAsFloats(second.plugName() + ": 'fallof'", second.set().getDoubleData("fallof"),
                         weights))
        return false;
    // For example -0.2 becomes 0 and 1.5 becomes 1, so every weight is within [0, 1].
    for (float& weight : weights) weight = std::min(std::max(weight, 0.0f), 1.0f);
    return true;
}

// Gives the length of the array in the view its kind selects; any kind other than vector or double
// is taken as an int array.
unsigned int arrayLength(MFnArrayAttrsData& set, const MString& name, MFnArrayAttrsData::Type kind) {
    if (kind == MFnArrayAttrsData::kVectorArray) return set.getVectorData(name).length();
    if (kind == MFnArrayAttrsData::kDoubleArray) return set.getDoubleData(name).length();
    return set.getIntData(name).length();
}

// One array to blend: its name and its kind, which is the same in both sets.
struct BlendedArray {
    MString name;
    MFnArrayAttrsData::Type kind;
};

}  // namespace

zuPointsMerge::~zuPointsMerge() = default;

void* zuPointsMerge::creator() { return new zuPointsMerge; }

MStatus zuPointsMerge::compute(const MPlug& plug, MDataBlock& block) {
    // Only outPoints is computed here; merge runs inside guardedCompute.
    if (plug != outPoints) return MS::kUnknownParameter;
    return guardedCompute("zuPointsMerge", [&] { return merge(plug, block); });
}

MStatus zuPointsMerge::merge(const MPlug& plug, MDataBlock& block) {
    const MObject node = thisMObject();
    PointSetInput first(node, inPoints1), second(node, inPoints2);
    MStatus status = first.read(block, ": please supply inPoints1");
    if (!status) return status;
    if (!(status = second.read(block, ": please supply inPoints2"))) return status;
    MArrayDataHandle names = block.inputArrayValue(attributes, &status);
    STATUS_RETURN_ON_ERROR(status, "block.inputArrayValue(attributes)");
    const unsigned int count = names.elementCount(&status);
    STATUS_RETURN_ON_ERROR(status, "attrCount = elementCount");
    // The count limit is checked before any named array is read.
    if (count > 0xFFFF) {
        MGlobal::displayError(MPlug(node, attributes).name() + ": at most 65535 arrays are blended");
        return MS::kFailure;
    }
    if (!requireIds(first) || !requireIds(second)) return MS::kFailure;
    const MIntArray ids1 = first.set().getIntData("pointID"), ids2 = second.set().getIntData("pointID");
    const unsigned int n = ids1.length(), m = ids2.length();
    // Only the first set must have points; its n is the length of every output array.
    if (n == 0) {
        first.show(": Zero length input");
        return MS::kFailure;
    }
    MFnArrayAttrsData::Type fallofKind = MFnArrayAttrsData::kInvalid;
    // An empty second set skips the fallof checks, since it is copied through below regardless.
    const bool hasFallof = m > 0 && second.set().checkArrayExist("fallof", fallofKind);
    std::vector<float> fallofWeights;
    if (hasFallof) {
        if (fallofKind != MFnArrayAttrsData::kDoubleArray) {
            second.show(": wrong 'fallof' attribute type");
            return MS::kFailure;
        }
        // When present, fallof needs one double per second-set point, every value a finite float,
        // and 4 bytes per point on the device.
        if (!second.checkLength("fallof", second.set().getDoubleData("fallof").length(), m,
                                "pointID") ||
            !readFallofWeights(second, fallofWeights) || !deviceMemoryFits(4ull * m, kNoMemory))
            return MS::kFailure;
    }

    // Nothing of an empty second set can blend in.
    if (m == 0) return copyFirstSet(block, plug, first);

    // The arrays to blend, checked whole before any device work.
    std::vector<BlendedArray> blended;
    MStringArray blendedNames;
    // names.next() moves to the next element after each pass, so each name is checked once, in
    // order.
    for (unsigned int a = 0; a < count; ++a, names.next()) {
        MDataHandle element = names.inputValue(&status);
        STATUS_RETURN_ON_ERROR(status, "attributes.inputValue");
        const MString name = element.asString();
        MFnArrayAttrsData::Type kind1 = MFnArrayAttrsData::kInvalid, kind2 = MFnArrayAttrsData::kInvalid;
        if (!first.set().checkArrayExist(name, kind1)) {
            first.show(": missing '" + name + "' attribute");
            return MS::kFailure;
        }
        if (!second.set().checkArrayExist(name, kind2)) {
            second.show(": missing '" + name + "' attribute");
            return MS::kFailure;
        }
        // Both sets must hold the name as the same kind, and only vector, double and int arrays
        // can be blended.
        if (kind1 != kind2) {
            MGlobal::displayError("Attribute '" + name + "' type differs in " + first.plugName() + " and " +
                                  second.plugName());
            return MS::kFailure;
        }
        if (kind1 != MFnArrayAttrsData::kVectorArray && kind1 != MFnArrayAttrsData::kDoubleArray &&
            kind1 != MFnArrayAttrsData::kIntArray) {
            MGlobal::displayError("zuPointsMerge: Invalid array type");
            return MS::kFailure;
        }
        // First-set arrays must have n entries and second-set arrays m, the lengths of their
        // pointID arrays.
        if (!first.checkLength(name.asChar(), arrayLength(first.set(), name, kind1), n, "pointID") ||
            !second.checkLength(name.asChar(), arrayLength(second.set(), name, kind1), m, "pointID"))
            return MS::kFailure;
        blended.push_back({name, kind1});
        blendedNames.append(name);
    }

    // With no arrays named, the first set passes through unchanged.
    if (blended.empty()) return copyFirstSet(block, plug, first);
    const std::vector<unsigned int> hostIds1 = intsAsUnsigned(ids1);
    std::vector<unsigned int> hostIds2 = intsAsUnsigned(ids2);
    // The choice among repeated ids is let go before the blend's tables are made: the larger of
    // the two. The second set's tables are counted at all of its m points.
    unsigned long long blendBytes = PointBlend::blendBytes(hostIds1, m, hasFallof, blended.size());
    // Each array adds 12 bytes per point for vectors or 4 for scalars, over both sets. One vector
    // array with n = 100 and m = 50 adds 1800 bytes.
    for (const BlendedArray& array : blended)
        blendBytes += (array.kind == MFnArrayAttrsData::kVectorArray ? 12ull : 4ull) * (n + m);
    if (!deviceMemoryFits(std::max(lastPointOfEachIdBytes(hostIds2), blendBytes), kNoMemory))
        return MS::kFailure;
    float weight = block.inputValue(factor).asFloat();
    // factor is clamped into [0, 1], and the compute fails when clampFinite rejects it.
    if (!clampFinite(node, factor, 0.0f, 1.0f, weight)) return MS::kFailure;

    // unique2 lists the second-set points kept per id; empty means every point in order, as
    // arrayAsFloats and m2 both treat it.
    const std::vector<unsigned int> unique2 = lastPointOfEachId(hostIds2);
    // An empty list makes arrayAsFloats read every point of the first set.
    const std::vector<unsigned int> all;
    PointBlend blend;
    // Each array becomes a pair of float tables, first set in full and second set at the unique2
    // points, added under a code for its kind.
    for (const BlendedArray& array : blended) {
        const BlendCode code = array.kind == MFnArrayAttrsData::kVectorArray   ? kBlendVector
                               : array.kind == MFnArrayAttrsData::kDoubleArray ? kBlendDouble
                                                                               : kBlendInt;
        std::vector<float> values1 = arrayAsFloats(first.set(), array.name, array.kind, all);
        std::vector<float> values2 = arrayAsFloats(second.set(), array.name, array.kind, unique2);
        blend.addArray(code, std::move(values1), std::move(values2));
    }
    const unsigned int m2 = unique2.empty() ? m : static_cast<unsigned int>(unique2.size());
    // The ids are cut down to the kept points so they line up with the second set's tables. With
    // ids {7, 3, 7} and unique2 {1, 2}, hostIds2 becomes {3, 7}.
    if (!unique2.empty()) {
        std::vector<unsigned int> kept(m2);
        for (unsigned int i = 0; i < m2; ++i) kept[i] = hostIds2[unique2[i]];
        hostIds2.swap(kept);
    }
    // The fallof weights follow the same selection, and the table stays empty when the second set
    // has no fallof.
    std::vector<float> hostFallof(hasFallof ? m2 : 0);
    for (unsigned int i = 0; i < hostFallof.size(); ++i)
        hostFallof[i] = fallofWeights[unique2.empty() ? i : unique2[i]];
    // A false result from the blend fails the compute.
    if (!blend.blend(hostIds1, hostIds2, hostFallof, weight)) return MS::kFailure;

    MFnArrayAttrsData output;
    MObject data = output.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    // The first set's arrays are copied, with the blended names passed, before each blended array
    // is written with its n values.
    copyAttributes(output, first.set(), blendedNames);
    // scratch is passed to each blended() call, which returns the floats to store for that array.
    std::vector<float> scratch;
    for (size_t a = 0; a < blended.size(); ++a) {
        status =
            storeBlended(output, blended[a].name, blended[a].kind, blend.blended(a, scratch), n);
        if (!status) return status;
    }
    return setOutputPoints(block, outPoints, plug, data);
}

// The output gets the first set's arrays by copyAttributes with an empty name, and goes to
// outPoints.
MStatus zuPointsMerge::copyFirstSet(MDataBlock& block, const MPlug& plug, PointSetInput& first) {
    MStatus status;
    MFnArrayAttrsData output;
    MObject data = output.create(&status);
    STATUS_RETURN_ON_ERROR(status, "in fnOutput.create.\n");
    copyAttributes(output, first.set(), MString());
    return setOutputPoints(block, outPoints, plug, data);
}

// Adds factor (float, 0 to 1), the three point-set plugs and the "attributes" string list. factor,
// both input sets and attributes are the inputs outPoints depends on.
MStatus zuPointsMerge::initialize() {
    MStatus status;
    MFnNumericAttribute numeric;
    MFnTypedAttribute typed;
    factor = numeric.create("factor", "f", MFnNumericData::kFloat, 0.0, &status);
    STATUS_RETURN_ON_ERROR(status, "in factor.\n");
    numeric.setKeyable(true);
    numeric.setMin(0.0);
    numeric.setMax(1.0);
    // Each set plug is made the same way, and only the writable flag differs between the two
    // inputs and outPoints.
    const struct {
        MObject* attribute;
        const char *longName, *shortName;
        bool input;
    } sets[] = {{&inPoints1, "inPoints1", "ip1", true}, {&inPoints2, "inPoints2", "ip2", true},
                {&outPoints, "outPoints", "op", false}};
    for (const auto& set : sets) {
        *set.attribute = typed.create(set.longName, set.shortName, MFnData::kDynArrayAttrs, MObject::kNullObj, &status);
        STATUS_RETURN_ON_ERROR(status, "in MFnData::kDynArrayAttrs.\n");
        typed.setWritable(set.input);
        typed.setStorable(false);
        typed.setKeyable(false);
    }
    attributes = typed.create("attributes", "a", MFnData::kString, MObject::kNullObj, &status);
    STATUS_RETURN_ON_ERROR(status, "in attributes.\n");
    typed.setArray(true);
    // The list of names is storable, so it is saved with the scene, unlike the point-set plugs.
    typed.setStorable(true);
    typed.setKeyable(false);
    return addAttributes({&factor, &inPoints1, &inPoints2, &outPoints, &attributes},
                         {&factor, &inPoints1, &inPoints2, &attributes}, outPoints);
}
