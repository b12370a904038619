// The emitter base: the attributes every emitter inherits and what they affect.
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPxEmitterNode.h>

#include "dynamics/Dynamics.h"

// Defines the static attribute handles that every emitter node inherits, and builds them once into
// the host's list of emitter attributes. On its first call, emitterAttributes runs
// makeEmitterAttributes, which fills each handle through the numeric, unit and typed function
// sets. It then turns the handles into shared host attributes, inputs first in the order
// emitterInputs gives and the output last. emitterInputs hands out addresses of the handles, so it
// reads whatever they hold at the moment it is used.
MObject MPxEmitterNode::mOutput;
MObject MPxEmitterNode::mRate;
MObject MPxEmitterNode::mSpeed;
MObject MPxEmitterNode::mIsFull;
MObject MPxEmitterNode::mInheritFactor;
MObject MPxEmitterNode::mStartTime;
MObject MPxEmitterNode::mDeltaTime;
MObject MPxEmitterNode::mCurrentTime;

MPxEmitterNode::MPxEmitterNode() = default;
MPxEmitterNode::~MPxEmitterNode() = default;

// Emitters draw nothing here, and every argument is ignored.
void MPxEmitterNode::draw(M3dView&, const MDagPath&, M3dView::DisplayStyle,
                          M3dView::DisplayStatus) {}

namespace mayahost {

namespace {

// The inputs every emitter has that the interface gives no handle for.
MObject spread, speedRandom;

// Gives the host attribute behind a handle, or null when the handle's host object is not an
// Attribute.
AttributePtr shared(const MObject& attribute) {
    return std::dynamic_pointer_cast<Attribute>(mayahost::hostObject(attribute));
}

// Every input made here is keyable, and it becomes an array attribute only when array is true.
MObject number(const char* name, const char* brief, MFnNumericData::Type type, double value,
               bool array = false) {
    MFnNumericAttribute numeric;
    MObject a = numeric.create(name, brief, type, value);
    numeric.setArray(array);
    numeric.setKeyable(true);
    return a;
}

// Time inputs start at 0 and, unlike those from number, are not made keyable.
MObject time(const char* name, const char* brief, bool array) {
    MFnUnitAttribute unit;
    MObject a = unit.create(name, brief, MFnUnitAttribute::kTime, 0.0);
    unit.setArray(array);
    return a;
}

// The handles must be filled before the loop below reads them, because shared converts whatever
// each handle holds at that moment.
std::vector<AttributePtr> makeEmitterAttributes() {
    MFnTypedAttribute typed;
    // The output is computed only: it is neither writable nor storable, and it is an array filled
    // through the array data builder.
    MPxEmitterNode::mOutput = typed.create("output", "ot", MFnData::kDynArrayAttrs);
    typed.setArray(true);
    typed.setWritable(false);
    typed.setStorable(false);
    typed.setUsesArrayDataBuilder(true);
    MPxEmitterNode::mRate = number("rate", "rat", MFnNumericData::kDouble, 100.0);
    MPxEmitterNode::mSpeed = number("speed", "spd", MFnNumericData::kDouble, 1.0);
    // isFull, inheritFactor, startTime and deltaTime are arrays, while rate, speed, currentTime,
    // spread and speedRandom are single values.
    MPxEmitterNode::mIsFull = number("isFull", "ifl", MFnNumericData::kBoolean, 0.0, true);
    MPxEmitterNode::mInheritFactor =
        number("inheritFactor", "inh", MFnNumericData::kDouble, 0.0, true);
    MPxEmitterNode::mStartTime = time("startTime", "stt", true);
    MPxEmitterNode::mDeltaTime = time("deltaTime", "dt", true);
    MPxEmitterNode::mCurrentTime = time("currentTime", "ct", false);
    spread = number("spread", "sp", MFnNumericData::kDouble, 0.0);
    speedRandom = number("speedRandom", "srnd", MFnNumericData::kDouble, 0.0);
    std::vector<AttributePtr> list;
    // The inputs go first in emitterInputs order, so the output always ends up as the last
    // element.
    for (const MObject* a : emitterInputs()) list.push_back(shared(*a));
    list.push_back(shared(MPxEmitterNode::mOutput));
    return list;
}

}  // namespace

std::vector<const MObject*> emitterInputs() {
    return {&MPxEmitterNode::mRate,        &MPxEmitterNode::mSpeed,
            &MPxEmitterNode::mIsFull,      &MPxEmitterNode::mInheritFactor,
            &MPxEmitterNode::mStartTime,   &MPxEmitterNode::mDeltaTime,
            &MPxEmitterNode::mCurrentTime, &spread,      &speedRandom};
}

const std::vector<AttributePtr>& emitterAttributes() {
    // The list is built once, on the first call, and every later call returns that same list
    // without creating the attributes again.
    static const std::vector<AttributePtr> list = makeEmitterAttributes();
    return list;
}

}  // namespace mayahost
