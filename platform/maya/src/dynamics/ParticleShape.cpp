// The "particle" shape: per-particle arrays that grow from the emitters connected to it and move
// by their velocities as time moves forward, emptied when time goes back to the start frame.
#include <maya/MDataBlock.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <map>

#include "data/DataTypes.h"
#include "dynamics/Dynamics.h"
#include "graph/NumberRange.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

namespace mayahost {

namespace {

// Holds a particle shape's per-particle arrays and moves them forward when scene time changes.
// registerParticleType registers followTime as a time listener, and followTime calls follow on
// every particle node. follow empties the shape at or before startFrame and steps it when time has
// moved forward. A step moves the living particles by velocity times the step in seconds. It then
// asks each emitter connected to newParticles to compute its element and appends what they emit,
// up to maxCount. publish writes the arrays to particleArrays and count, and startTime,
// timeStepSize and isFull are stored before the emitters are asked.
const MVector kDefaultColor(1.0, 1.0, 1.0);
// White and full opacity fill in for particles whose emitter gave no color or opacity. They also
// back-fill the earlier particles when an emitter first brings those arrays.
const double kDefaultOpacity = 1.0;

// The particles of one shape, in emission order.
struct ParticleArrays {
    // position, velocity, timeInStep and ids always have the same length. rgb and opacity have
    // that length too, but only while hasRgb or hasOpacity is set.
    std::vector<MVector> position, velocity, rgb;
    std::vector<double> timeInStep, opacity;
    std::vector<int> ids;
    bool hasRgb = false, hasOpacity = false;

    size_t size() const { return position.size(); }
    // Assigning a fresh object also resets hasRgb and hasOpacity, so a rewound shape publishes no
    // color or opacity until an emitter brings them again.
    void clear() { *this = ParticleArrays(); }
};

class ParticleShape : public MPxNode {
public:
    // startFrame, maxCount, inheritFactor and newParticles are inputs, and the remaining handles
    // are outputs made computed-only through output().
    static MObject startFrame, maxCount, inheritFactor, newParticles, startTime, timeStepSize,
        isFull, count, particleArrays;

    static MStatus initialize();
    // A new shape measures its first step from the scene's time at creation.
    void postConstructor() override { lastTime = Scene::current().time(); }

    // Follows the scene's time: a rewind at or before the start frame, a step when it moved on.
    void follow(const MTime& now);

private:
    void rewind(const MTime& now);
    void step(const MTime& now);
    // Asks each connected emitter for its element: the particles it adds in this step.
    std::vector<std::shared_ptr<ArrayAttrsData>> collectEmissions();
    void append(const ArrayAttrsData& emitted, size_t room);
    void publish();
    template <class Write>
    void store(const MObject& attribute, Write write) {
        // The int argument of setValue's callback is ignored, so write sees only the slot.
        Scene::current().setValue(*nodeOf(*this), pathOf(attributeOf(attribute)),
                                  [&](Slot& slot, int) { write(slot); });
    }
    // The input's current value, as the plug holds it: what a connection brings is evaluated
    // first.
    double number(const MObject& attribute) {
        // Only component 0 is read, and heldValue rounds it for whole-number types, so maxCount
        // 2.6 reads as 3.
        const Attribute* input = attributeOf(attribute);
        Scene::current().evaluate(*nodeOf(*this), pathOf(input));
        return input->heldValue(nodeOf(*this)->slot(input).number[0]);
    }

    ParticleArrays particles;
    // Ids grow by one for each appended particle and go back to 0 only on a rewind.
    int nextId = 0;
    MTime lastTime;
};

MObject ParticleShape::startFrame, ParticleShape::maxCount, ParticleShape::inheritFactor,
    ParticleShape::newParticles, ParticleShape::startTime, ParticleShape::timeStepSize,
    ParticleShape::isFull, ParticleShape::count, ParticleShape::particleArrays;

// Marks the attribute not writable and not storable. It returns the same handle so that it can
// wrap a create call.
MObject output(MObject attribute) {
    MFnAttribute fn(attribute);
    fn.setWritable(false);
    fn.setStorable(false);
    return attribute;
}

MStatus ParticleShape::initialize() {
    MFnNumericAttribute numeric;
    MFnTypedAttribute typed;
    MFnUnitAttribute unit;
    startFrame = numeric.create("startFrame", "stf", MFnNumericData::kDouble, 1.0);
    // The default of -1 means no limit, because step treats any negative maxCount that way.
    maxCount = numeric.create("maxCount", "mxc", MFnNumericData::kInt, -1);
    inheritFactor = numeric.create("inheritFactor", "inh", MFnNumericData::kDouble, 0.0);
    newParticles = typed.create("newParticles", "npt", MFnData::kDynArrayAttrs);
    // These two calls act on newParticles, the attribute the typed set created last, so they must
    // come before particleArrays is created.
    typed.setArray(true);
    typed.setStorable(false);
    startTime = output(unit.create("startTime", "stt", MFnUnitAttribute::kTime, 0.0));
    timeStepSize = output(unit.create("timeStepSize", "tss", MFnUnitAttribute::kTime, 0.0));
    isFull = output(numeric.create("isFull", "ifl", MFnNumericData::kBoolean, 0));
    count = output(numeric.create("count", "cnt", MFnNumericData::kInt, 0));
    particleArrays = output(typed.create("particleArrays", "pa", MFnData::kDynArrayAttrs));
    for (MObject* a : {&startFrame, &maxCount, &inheritFactor, &newParticles, &startTime,
                       &timeStepSize, &isFull, &count, &particleArrays}) {
        // The first attribute that fails stops the loop, and its status is returned with the rest
        // left unadded.
        MStatus status = addAttribute(*a);
        if (!status) return status;
    }
    return MS::kSuccess;
}

void ParticleShape::follow(const MTime& now) {
    // startFrame is read in the UI time unit, so at 24 frames per second startFrame 1 is stored in
    // startTime as about 0.0417 seconds.
    const MTime start(number(startFrame), MTime::uiUnit());
    store(startTime, [&](Slot& slot) { slot.number[0] = start.as(MTime::kSeconds); });
    // Every time at or before the start rewinds, even a repeated one. A backward move that stays
    // after the start changes nothing but lastTime.
    if (now <= start) {
        rewind(now);
    } else if (now > lastTime) {
        // With lastTime at frame 0, start at 1 and now at 5, the shape is emptied at frame 1 and
        // then steps over 4 frames.
        if (lastTime < start) {  // a jump over the start frame: nothing happens before it
            rewind(start);
            lastTime = start;
        }
        step(now);
    }
    // lastTime is set on every path, so the next forward step is measured from the latest time
    // seen, even after a backward move.
    lastTime = now;
}

// The emitters are asked too, with a step of 0, so that they forget what they emitted.
void ParticleShape::rewind(const MTime&) {
    particles.clear();
    nextId = 0;
    store(timeStepSize, [](Slot& slot) { slot.number[0] = 0.0; });
    store(isFull, [](Slot& slot) { slot.number[0] = 0.0; });
    // The emissions are thrown away, because each emitter is computed only so that it sees a
    // timeStepSize of 0.
    collectEmissions();
    // After a rewind, publish writes empty arrays and a count of 0.
    publish();
}

// Particles already alive move over the whole step; the emitters place their new ones where they
// are at its end.
void ParticleShape::step(const MTime& now) {
    // dt is positive, because follow calls step only when now is later than lastTime.
    const double dt = (now - lastTime).as(MTime::kSeconds);
    const int limit = toNearest<int>(number(maxCount));  // below 0: no limit
    store(timeStepSize, [&](Slot& slot) { slot.number[0] = dt; });
    // isFull reflects the count before this step's emissions, so a limit of 10 with 10 particles
    // stores 1 before the emitters compute.
    store(isFull,
          [&](Slot& slot) { slot.number[0] = limit >= 0 && particles.size() >= size_t(limit); });
    // Living particles move before new ones are appended, so the particles emitted in this step
    // are not moved in it.
    for (size_t i = 0; i < particles.size(); ++i)
        particles.position[i] += particles.velocity[i] * dt;
    for (const auto& emitted : collectEmissions()) {
        // room is recomputed for each emitter. With limit 10 and 7 particles, a first emitter of 5
        // adds 3 and a second gets room 0. The min keeps the subtraction from wrapping when there
        // are already more particles than the limit.
        const size_t room =
            limit < 0 ? SIZE_MAX : size_t(limit) - std::min(size_t(limit), particles.size());
        // An emitter whose compute failed or that wrote no array data adds nothing.
        if (emitted) append(*emitted, room);
    }
    publish();
}

std::vector<std::shared_ptr<ArrayAttrsData>> ParticleShape::collectEmissions() {
    const Attribute* input = attributeOf(newParticles);
    // The map asks the emitters in ascending element index. Connections to a negative index are
    // skipped, and for a repeated index only the first connection is kept.
    std::map<unsigned, Connection> sources;  // by element of newParticles
    for (const Connection& c : Scene::current().incomingTo(*nodeOf(*this)))
        if (c.destination.attribute() == input && c.destination.path.back().index >= 0)
            sources.emplace(unsigned(c.destination.path.back().index), c);
    std::vector<std::shared_ptr<ArrayAttrsData>> emissions;
    for (auto& [index, c] : sources) {
        Node& emitter = *c.source.node;
        const int element = c.source.path.back().index;
        // Skipped sources push no entry, so there can be fewer emissions than connections.
        if (!emitter.alive || !emitter.user || element < 0) continue;
        auto& elements = emitter.slot(c.source.path[0].attribute).elements;
        // Clearing the element first keeps an earlier step's data from being taken for a new
        // emission.
        elements[unsigned(element)].data.reset();  // an emitter that emits nothing writes nothing
        MDataBlock block = dataBlockOf(emitter);
        // The emitter's compute is called directly, with a plug for the connection's source path
        // and the emitter's own data block.
        const MStatus status = emitter.user->compute(plugFor(emitter.object(), c.source.path), block);
        auto emitted = std::dynamic_pointer_cast<ArrayAttrsData>(elements[unsigned(element)].data);
        emissions.push_back(status ? emitted : nullptr);
    }
    return emissions;
}

// Arrays shorter than "position" give their default to the particles they do not reach.
void ParticleShape::append(const ArrayAttrsData& emitted, size_t room) {
    auto vectors = [&](const char* name) {
        // A named array of the wrong kind is treated as absent.
        auto* e = const_cast<ArrayAttrsData&>(emitted).find(name);
        return e && e->kind == ArrayAttrsData::kVector ? e->vectors.get() : nullptr;
    };
    auto doubles = [&](const char* name) {
        auto* e = const_cast<ArrayAttrsData&>(emitted).find(name);
        return e && e->kind == ArrayAttrsData::kDouble ? e->doubles.get() : nullptr;
    };
    const std::vector<MVector>* position = vectors("position");
    // Without a position array nothing is appended, even if other arrays are present.
    if (!position) return;
    const std::vector<MVector>* velocity = vectors("velocity");
    const std::vector<MVector>* rgb = vectors("rgbPP");
    const std::vector<double>* timeInStep = doubles("timeInStep");
    const std::vector<double>* opacity = doubles("opacityPP");
    // When color first appears, the existing particles get white so that rgb stays as long as
    // position. Opacity is handled the same way below.
    if (rgb && !particles.hasRgb)
        particles.rgb.assign(particles.size(), kDefaultColor), particles.hasRgb = true;
    if (opacity && !particles.hasOpacity)
        particles.opacity.assign(particles.size(), kDefaultOpacity), particles.hasOpacity = true;
    // With 5 positions and room 3, only the first 3 particles are taken.
    const size_t n = std::min(position->size(), room);
    for (size_t i = 0; i < n; ++i) {
        particles.position.push_back((*position)[i]);
        // A missing or short velocity gives a zero vector, and a missing timeInStep gives 0.
        particles.velocity.push_back(velocity && i < velocity->size() ? (*velocity)[i] : MVector());
        particles.timeInStep.push_back(timeInStep && i < timeInStep->size() ? (*timeInStep)[i]
                                                                            : 0.0);
        particles.ids.push_back(nextId++);
        if (particles.hasRgb)
            particles.rgb.push_back(rgb && i < rgb->size() ? (*rgb)[i] : kDefaultColor);
        if (particles.hasOpacity)
            particles.opacity.push_back(opacity && i < opacity->size() ? (*opacity)[i]
                                                                       : kDefaultOpacity);
    }
}

void ParticleShape::publish() {
    // Each publish makes a new data object and replaces the slot's data, instead of editing the
    // object already published.
    auto data = std::make_shared<ArrayAttrsData>();
    auto vectors = [&](const char* name, const std::vector<MVector>& values) {
        *data->obtain(name, ArrayAttrsData::kVector)->vectors = values;
    };
    auto doubles = [&](const char* name, const std::vector<double>& values) {
        *data->obtain(name, ArrayAttrsData::kDouble)->doubles = values;
    };
    vectors("position", particles.position);
    vectors("velocity", particles.velocity);
    doubles("timeInStep", particles.timeInStep);
    *data->obtain("particleId", ArrayAttrsData::kInt)->ints = particles.ids;
    if (particles.hasRgb) vectors("rgbPP", particles.rgb);
    if (particles.hasOpacity) doubles("opacityPP", particles.opacity);
    store(particleArrays, [&](Slot& slot) { slot.data = data; });
    store(count, [&](Slot& slot) { slot.number[0] = double(particles.size()); });
}

// The previous time is ignored, because each shape steps from its own lastTime.
void followTime(const MTime&, const MTime& now) {
    Scene& scene = Scene::current();
    NodeType* type = Registry::instance().findType("particle");
    for (const NodePtr& node : scene.nodesOfType(type))
        if (auto* shape = dynamic_cast<ParticleShape*>(node->user)) shape->follow(now);
}

}  // namespace

void registerParticleType() {
    auto type = std::make_shared<NodeType>();
    type->name = "particle";
    type->id = MTypeId(0x4000030);  // from the range the host keeps for itself
    type->kind = NodeKind::Shape;
    type->apiType = MFn::kParticle;
    type->creator = [] { return new ParticleShape; };
    // The registry is handed initialize, which creates and adds the attributes behind the static
    // handles.
    Registry::instance().registerType(type, &ParticleShape::initialize);
    Scene::addTimeListener(followTime);
}

const ParticleAttributes& particleAttributes() {
    // The attribute pointers are taken on the first call and cached, so that call must come after
    // the particle type has been initialized.
    static const ParticleAttributes attributes{
        attributeOf(ParticleShape::newParticles),  attributeOf(ParticleShape::isFull),
        attributeOf(ParticleShape::inheritFactor), attributeOf(ParticleShape::startTime),
        attributeOf(ParticleShape::timeStepSize),  attributeOf(ParticleShape::particleArrays)};
    return attributes;
}

bool isParticleShape(const Node& node) {
    return dynamic_cast<ParticleShape*>(node.user) != nullptr;
}

bool particleArraysPlug(const std::string& name, PlugRef& plug) {
    Node* node = Scene::current().findNode(name);
    // A transform's name resolves to its particle child, and when there are several such children
    // the last one wins.
    if (node && !isParticleShape(*node) && node->type->kind == NodeKind::Transform)
        for (Node* child : node->children)
            if (isParticleShape(*child)) node = child;
    // On failure, plug is left untouched.
    if (!node || !isParticleShape(*node)) return false;
    plug = PlugRef{node->shared_from_this(), pathOf(particleAttributes().particleArrays)};
    return true;
}

}  // namespace mayahost
