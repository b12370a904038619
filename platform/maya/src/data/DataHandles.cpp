// Data block, data handles and array builders: a compute's view of its node's values.
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MGlobal.h>

#include <cmath>
#include <cstdio>
#include <iterator>

#include "data/DataTypes.h"
#include "data/HostText.h"
#include "graph/NumberRange.h"
#include "graph/Scene.h"

using mayahost::Attribute;
using mayahost::Slot;

namespace {

// The prefix makes the text match the built-in form of errorString, so invalid("No array") gives
// "(kInvalidParameter): No array".
MStatus invalid(const char* what) { return mayahost::statusWithText(MS::kInvalidParameter, MString("(kInvalidParameter): ") + what); }

// A null status pointer means the caller did not ask for a status; the value is then dropped.
void report(MStatus* status, const MStatus& value) {
    if (status) *status = value;
}

// The data kind a typed attribute accepts.
bool accepts(const Attribute* attribute, MFn::Type dataKind) {
    // A missing attribute, or any kind other than Typed, takes every data kind. Of the typed
    // attributes, only the five data types listed below are checked; any other data type also
    // takes every kind.
    if (!attribute || attribute->kind != Attribute::Kind::Typed) return true;
    switch (attribute->dataType) {
        case MFnData::kDynArrayAttrs: return dataKind == MFn::kDynArrayAttrsData;
        case MFnData::kVectorArray: return dataKind == MFn::kVectorArrayData;
        case MFnData::kMesh: return dataKind == MFn::kMeshData;
        case MFnData::kString: return dataKind == MFn::kStringData;
        case MFnData::kMatrix: return dataKind == MFn::kMatrixData;
        default: return true;
    }
}

double heldValue(double stored, const Attribute* attribute) {
    // With no attribute the stored number is used unchanged.
    return attribute ? attribute->heldValue(stored) : stored;
}

// The whole number a stored number stands for: a boolean's 0 or 1, for any other type the
// number's whole part.
double wholeMeaning(double stored, const Attribute* attribute) {
    const bool boolean = attribute && attribute->kind == Attribute::Kind::Numeric &&
                         attribute->numericType == MFnNumericData::kBoolean;
    // For example, 2.7 stored on a non-boolean attribute means 2, and -2.7 means -2.
    return boolean ? attribute->heldValue(stored) : std::trunc(stored);
}

// A stored number read as an integer type, as a plug read gives it: the value the attribute
// holds, then the nearest value of Int. One that the attribute's type or Int cannot hold is
// shown as a warning: it is read, not refused.
template <typename Int>
Int wholeNumber(double stored, const Attribute* attribute) {
    // The warning fires whenever the Int produced here differs from the stored number's whole
    // meaning. For example, with no attribute, 7.0 gives 7, trunc gives 7, and no warning is
    // shown.
    const Int value = mayahost::toNearest<Int>(heldValue(stored, attribute));
    if (double(value) != wholeMeaning(stored, attribute)) {
        char text[160];
        // snprintf cuts a long attribute name to fit the 160 bytes rather than writing past the
        // buffer.
        std::snprintf(text, sizeof text, "'%s' holds %.17g, which its integer type cannot hold",
                      attribute ? attribute->name().c_str() : "a plug", stored);
        MGlobal::displayWarning(text);
    }
    return value;
}

}  // namespace

// ---- MDataHandle

double* MDataHandle::numbers() const {
    // Without a slot, reads see four zeros. The buffer is refilled on every call, so anything
    // written through an earlier returned pointer is gone by the next read. It is thread_local, so
    // computes on other threads never share it.
    static thread_local double scratch[4];
    if (!slot_) {
        for (double& d : scratch) d = 0;
        return scratch;
    }
    // A component handle (component_ >= 0) stands for one number of a compound. It points at that
    // number: component 2 gives slot_->number + 2.
    return slot_->number + (component_ >= 0 ? component_ : 0);
}

double* MDataHandle::numbersFor(int count) const {
    double* stored = numbers();
    // A whole handle, or a read of a single value, uses the stored numbers directly.
    if (component_ < 0 || count == 1) return stored;
    // A component handle read as several values gives its own value followed by zeros, not its
    // neighbours. For example, component 1 of {1,2,3,0} read as three numbers gives {2,0,0}.
    numberView_[0] = stored[0];
    for (int i = 1; i < 4; ++i) numberView_[i] = 0;
    return numberView_;
}

double* MDataHandle::heldNumbers(int count) const {
    double* stored = numbersFor(count);
    // Only attributes that hold whole numbers get converted. For them the returned pointer is
    // numberView_, a copy, not the slot.
    if (!attribute_ || !attribute_->holdsWholeNumbers()) return stored;
    // A component handle has one meaningful value; the rest of the copy is zeroed.
    const int held = component_ >= 0 ? 1 : 4;
    for (int i = 0; i < 4; ++i) numberView_[i] = i < held ? attribute_->heldValue(stored[i]) : 0;
    return numberView_;
}

void MDataHandle::setNumbers(int count, const double* values) {
    // Without a slot, writes are ignored silently.
    if (!slot_) return;
    double* target = numbers();
    // A component handle takes only the first value and drops the rest. For example,
    // set3Double(1,2,3) on one stores just 1.
    int room = component_ >= 0 ? 1 : 4;
    for (int i = 0; i < count && i < room; ++i) target[i] = values[i];
}

bool MDataHandle::isNumeric() const {
    return attribute_ && (attribute_->kind == Attribute::Kind::Numeric || attribute_->kind == Attribute::Kind::Enum);
}

bool MDataHandle::isGeneric(bool& numeric, bool& null) const {
    // Nothing here reports a generic attribute, so the result is false. null is set when there is
    // no slot, or when a non-numeric value has no data object.
    numeric = isNumeric();
    null = !slot_ || (!numeric && !slot_->data);
    return false;
}

MFnNumericData::Type MDataHandle::numericType() const {
    // Enum attributes report kInvalid here, even though isNumeric counts them as numeric.
    return attribute_ && attribute_->kind == Attribute::Kind::Numeric ? attribute_->numericType : MFnNumericData::kInvalid;
}

MFnData::Type MDataHandle::type() const {
    // Anything that is neither Typed nor Matrix, Enum included, is reported as kNumeric.
    if (!attribute_) return MFnData::kInvalid;
    if (attribute_->kind == Attribute::Kind::Typed) return attribute_->dataType;
    if (attribute_->kind == Attribute::Kind::Matrix) return MFnData::kMatrix;
    return MFnData::kNumeric;
}

MObject MDataHandle::attribute() {
    // Attributes live as long as their node type; hand out a non-owning view of the definition.
    return attribute_ ? mayahost::objectFor(std::shared_ptr<mayahost::HostObject>(std::shared_ptr<void>(), const_cast<Attribute*>(attribute_)))
                      : MObject();
}

bool& MDataHandle::asBool() const {
    // The result is kept in the handle's view_ member and returned by reference. A write through
    // the reference does not reach the slot; use set for that.
    return view_.b = mayahost::toNearest<bool>(heldValue(numbers()[0], attribute_)), view_.b;
}
char& MDataHandle::asChar() const {
    // A byte attribute holds 0 to 255, read as the char of the same bits.
    const bool byte = attribute_ && attribute_->numericType == MFnNumericData::kByte;
    view_.c = byte ? static_cast<char>(wholeNumber<unsigned char>(numbers()[0], attribute_))
                   : wholeNumber<char>(numbers()[0], attribute_);
    return view_.c;
}
short& MDataHandle::asShort() const { return view_.s = wholeNumber<short>(numbers()[0], attribute_), view_.s; }
int& MDataHandle::asInt() const { return view_.i = wholeNumber<int>(numbers()[0], attribute_), view_.i; }
float& MDataHandle::asFloat() const {
    // The narrowing to float happens after heldValue, so whole-number attributes are rounded
    // first.
    return view_.f = static_cast<float>(heldNumbers(1)[0]), view_.f;
}
// For attributes that do not hold whole numbers, this reference points into the slot, and
// assigning through it changes the stored value.
double& MDataHandle::asDouble() const { return heldNumbers(1)[0]; }
double2& MDataHandle::asDouble2() const { return *reinterpret_cast<double2*>(heldNumbers(2)); }
double3& MDataHandle::asDouble3() const { return *reinterpret_cast<double3*>(heldNumbers(3)); }

float2& MDataHandle::asFloat2() const {
    const double* n = heldNumbers(2);
    for (int i = 0; i < 2; ++i) view_.f2[i] = static_cast<float>(n[i]);
    return view_.f2;
}

float3& MDataHandle::asFloat3() const {
    const double* n = heldNumbers(3);
    for (int i = 0; i < 3; ++i) view_.f3[i] = static_cast<float>(n[i]);
    return view_.f3;
}

int3& MDataHandle::asInt3() const {
    // numbersFor is used here, not heldNumbers, because wholeNumber applies heldValue to each
    // value itself. Going through heldNumbers would apply it twice.
    const double* n = numbersFor(3);
    for (int i = 0; i < 3; ++i) view_.i3[i] = wholeNumber<int>(n[i], attribute_);
    return view_.i3;
}

MVector& MDataHandle::asVector() const {
    const double* n = heldNumbers(3);
    vectorView_ = MVector(n[0], n[1], n[2]);
    return vectorView_;
}

MFloatVector& MDataHandle::asFloatVector() const {
    const double* n = heldNumbers(3);
    floatVectorView_ = MFloatVector(float(n[0]), float(n[1]), float(n[2]));
    return floatVectorView_;
}

// Time is kept as seconds, matching set(const MTime&).
MTime MDataHandle::asTime() const { return MTime(numbers()[0], MTime::kSeconds); }

MMatrix& MDataHandle::asMatrix() const {
    // When the slot holds matrix data, the reference points at the stored matrix itself. Otherwise
    // it is a default MMatrix, the identity, kept in matrixView_.
    if (auto m = slot_ ? std::dynamic_pointer_cast<mayahost::MatrixData>(slot_->data) : nullptr) return m->value;
    matrixView_ = MMatrix();
    return matrixView_;
}

MFloatMatrix& MDataHandle::asFloatMatrix() const {
    const MMatrix& m = asMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) floatMatrixView_.matrix[r][c] = static_cast<float>(m.matrix[r][c]);
    return floatMatrixView_;
}

MString& MDataHandle::asString() const {
    auto s = slot_ ? std::dynamic_pointer_cast<mayahost::StringData>(slot_->data) : nullptr;
    // The text is copied into stringView_. An empty slot, or data that is not string data, gives
    // an empty MString.
    stringView_ = s ? mayahost::mString(s->value) : MString();
    return stringView_;
}

MObject MDataHandle::data() const { return slot_ ? mayahost::objectFor(slot_->data) : MObject(); }

// Every numeric setter funnels into setNumbers, with bools stored as 0 or 1. The single-value
// overloads fill only the first number.
void MDataHandle::set(bool value) { double v = value; setNumbers(1, &v); }
void MDataHandle::set(char value) { double v = value; setNumbers(1, &v); }
void MDataHandle::set(short value) { double v = value; setNumbers(1, &v); }
void MDataHandle::set(int value) { double v = value; setNumbers(1, &v); }
void MDataHandle::set(float value) { double v = value; setNumbers(1, &v); }
void MDataHandle::set(double value) { setNumbers(1, &value); }
void MDataHandle::set(const MVector& value) { double v[] = {value.x, value.y, value.z}; setNumbers(3, v); }
void MDataHandle::set(const MFloatVector& value) { double v[] = {value.x, value.y, value.z}; setNumbers(3, v); }
void MDataHandle::set2Int(int a, int b) { double v[] = {double(a), double(b)}; setNumbers(2, v); }
void MDataHandle::set2Float(float a, float b) { double v[] = {a, b}; setNumbers(2, v); }
void MDataHandle::set2Double(double a, double b) { double v[] = {a, b}; setNumbers(2, v); }
void MDataHandle::set3Int(int a, int b, int c) { double v[] = {double(a), double(b), double(c)}; setNumbers(3, v); }
void MDataHandle::set3Float(float a, float b, float c) { double v[] = {a, b, c}; setNumbers(3, v); }
void MDataHandle::set3Double(double a, double b, double c) { double v[] = {a, b, c}; setNumbers(3, v); }
void MDataHandle::set(const MTime& value) { double v = value.as(MTime::kSeconds); setNumbers(1, &v); }

void MDataHandle::set(const MMatrix& value) {
    if (!slot_) return;
    // A new data object replaces the slot's data; the object held before is not modified.
    auto data = std::make_shared<mayahost::MatrixData>();
    data->value = value;
    slot_->data = data;
}

void MDataHandle::set(const MFloatMatrix& value) {
    MMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.matrix[r][c] = value.matrix[r][c];
    set(m);
}

void MDataHandle::set(const MString& value) {
    if (!slot_) return;
    // As with matrices, the slot gets a fresh StringData object.
    auto data = std::make_shared<mayahost::StringData>();
    data->value = value.asChar();
    slot_->data = data;
}

MStatus MDataHandle::set(const MObject& value) {
    if (!slot_) return invalid("The handle refers to no value");
    auto data = std::dynamic_pointer_cast<mayahost::Data>(mayahost::hostObject(value));
    // A null MObject passes both checks and clears the slot's data. A non-data object, or data of
    // a kind the attribute does not accept, is refused and leaves the slot unchanged.
    if (!value.isNull() && !data) return invalid("Not a data object");
    if (data && !accepts(attribute_, data->apiType())) return invalid("The data is not of the attribute's type");
    slot_->data = data;
    return MS::kSuccess;
}

void MDataHandle::setClean() {
    // A handle without a node, such as one made by a builder, has nothing to clean.
    if (node_ && attribute_) mayahost::Scene::current().clean(*node_, attribute_);
}

MDataHandle MDataHandle::child(const MObject& attribute) {
    const Attribute* a = mayahost::attributeOf(attribute);
    // Only direct children of this handle's attribute are found; any other attribute gives an
    // empty handle.
    if (!slot_ || !a || a->parent != attribute_) return MDataHandle();
    // Numeric components share the parent's slot and are addressed by their component index.
    if (a->component >= 0) return MDataHandle(slot_, a, a->component, node_);
    auto found = slot_->children.find(a);
    // Child slots are created on first access and initialized from the child attribute, so
    // repeated calls return the same slot.
    if (found == slot_->children.end()) {
        found = slot_->children.emplace(a, Slot()).first;
        mayahost::initializeSlot(*a, found->second);
    }
    return MDataHandle(&found->second, a, -1, node_);
}

// ---- MArrayDataBuilder

MArrayDataBuilder::MArrayDataBuilder(const MObject& attribute, unsigned int, MStatus* status)
    : attribute_(mayahost::attributeOf(attribute)),
      own_(std::make_shared<std::map<unsigned, Slot>>()),
      target_(own_.get()) {
    // The builder starts with an empty map of its own, and the requested count is ignored. A
    // non-array attribute still yields a builder, only with an invalid status.
    report(status, attribute_ && attribute_->array ? MStatus() : invalid("Not an array attribute"));
}

MArrayDataBuilder::MArrayDataBuilder(MDataBlock*, const MObject& attribute, unsigned int count, MStatus* status)
    : MArrayDataBuilder(attribute, count, status) {}

MDataHandle MArrayDataBuilder::addElement(unsigned int index, MStatus* status) {
    if (!target_) {
        report(status, invalid("The builder has no array"));
        return MDataHandle();
    }
    auto found = target_->find(index);
    // An existing element is returned as it is, not reset. Only a new one is initialized from the
    // attribute.
    if (found == target_->end()) {
        found = target_->emplace(index, Slot()).first;
        if (attribute_) mayahost::initializeSlot(*attribute_, found->second);
    }
    report(status, MS::kSuccess);
    return MDataHandle(&found->second, attribute_);
}

MDataHandle MArrayDataBuilder::addLast(MStatus* status) {
    // The map is ordered, so rbegin holds the highest index, and the next one is that plus one.
    // For example, elements {0,3,7} make addLast add 8, and an empty map starts at 0.
    unsigned next = target_ && !target_->empty() ? target_->rbegin()->first + 1 : 0;
    return addElement(next, status);
}

MStatus MArrayDataBuilder::removeElement(unsigned int index) {
    // erase returns the number removed, so 0 means the index was absent.
    if (!target_ || !target_->erase(index)) return invalid("No element of that index");
    return MS::kSuccess;
}

unsigned int MArrayDataBuilder::elementCount(MStatus* status) const {
    report(status, MS::kSuccess);
    return target_ ? static_cast<unsigned>(target_->size()) : 0;
}

// Nothing to grow: the map takes new indices as addElement inserts them.
MStatus MArrayDataBuilder::growArray(unsigned int) { return MS::kSuccess; }

// ---- MArrayDataHandle

Slot* MArrayDataHandle::current(MStatus* status) {
    // position_ counts elements in index order and is not the logical index. std::next walks from
    // the start, so access takes longer the further along the position is.
    if (!slot_ || position_ >= slot_->elements.size()) {
        report(status, invalid("No current element"));
        return nullptr;
    }
    report(status, MS::kSuccess);
    return &std::next(slot_->elements.begin(), position_)->second;
}

MDataHandle MArrayDataHandle::inputValue(MStatus* status) {
    Slot* s = current(status);
    return s ? MDataHandle(s, attribute_, -1, node_) : MDataHandle();
}

// No evaluation happens at this level, so output and input reads of an element are the same.
MDataHandle MArrayDataHandle::outputValue(MStatus* status) { return inputValue(status); }

MArrayDataHandle MArrayDataHandle::inputArrayValue(MStatus* status) {
    Slot* s = current(status);
    return s ? MArrayDataHandle(s, attribute_, node_) : MArrayDataHandle();
}

MArrayDataHandle MArrayDataHandle::outputArrayValue(MStatus* status) { return inputArrayValue(status); }

MStatus MArrayDataHandle::next() {
    // After the last element, the position moves past the end so that current fails. For three
    // elements, next from position 2 sets 3 and returns kFailure.
    if (!slot_ || position_ + 1 >= slot_->elements.size()) {
        position_ = slot_ ? unsigned(slot_->elements.size()) : 0;
        return MS::kFailure;
    }
    ++position_;
    return MS::kSuccess;
}

unsigned int MArrayDataHandle::elementCount(MStatus* status) {
    report(status, slot_ ? MStatus() : invalid("No array"));
    return slot_ ? static_cast<unsigned>(slot_->elements.size()) : 0;
}

unsigned int MArrayDataHandle::elementIndex(MStatus* status) {
    // On failure 0 is returned, which only the status tells apart from a real index 0. With
    // elements {2,5}, position 1 gives 5.
    if (!current(status)) return 0;
    return std::next(slot_->elements.begin(), position_)->first;
}

MStatus MArrayDataHandle::jumpToElement(unsigned int index) {
    if (!slot_) return invalid("No array");
    // Looks up by logical index, then stores that element's ordinal position.
    auto found = slot_->elements.find(index);
    if (found == slot_->elements.end()) return invalid("No element of that index");
    position_ = static_cast<unsigned>(std::distance(slot_->elements.begin(), found));
    return MS::kSuccess;
}

MStatus MArrayDataHandle::jumpToArrayElement(unsigned int position) {
    // Takes an ordinal position, not an index.
    if (!slot_ || position >= slot_->elements.size()) return invalid("No element at that position");
    position_ = position;
    return MS::kSuccess;
}

// The host keeps one dirty flag for all elements of an array.
MStatus MArrayDataHandle::setClean() {
    // Cleaning is recorded against the attribute, so every element is cleaned at once.
    if (!node_ || !attribute_) return invalid("No array");
    mayahost::Scene::current().clean(*node_, attribute_);
    return MS::kSuccess;
}

MStatus MArrayDataHandle::setAllClean() { return setClean(); }

MArrayDataBuilder MArrayDataHandle::builder(MStatus* status) {
    MArrayDataBuilder b;
    report(status, slot_ ? MStatus() : invalid("No array"));
    b.attribute_ = attribute_;
    // This builder has no map of its own; it points straight at the slot's elements. Additions
    // through it change the array at once, and it is only usable while that slot lives.
    b.target_ = slot_ ? &slot_->elements : nullptr;
    return b;
}

MStatus MArrayDataHandle::set(const MArrayDataBuilder& builder) {
    if (!slot_ || !builder.target_) return invalid("No array");
    // A builder obtained from this same handle already edited the array in place, so there is
    // nothing to copy. Any other builder's map replaces the elements. In both cases iteration
    // restarts at the first element.
    if (builder.target_ != &slot_->elements) slot_->elements = *builder.target_;
    position_ = 0;
    return MS::kSuccess;
}

// ---- MDataBlock

namespace {

struct Located {
    Slot* slot = nullptr;
    const Attribute* attribute = nullptr;
    // -1 means the slot as a whole rather than one numeric component.
    int component = -1;
};

Located locate(mayahost::Node* node, const mayahost::PlugPath& path, bool evaluate, MStatus* status) {
    Located found;
    auto& scene = mayahost::Scene::current();
    // Only the first attribute of the path is checked against the node's type. On failure, slot
    // stays null and the caller gets an empty handle.
    if (!node || path.empty() || !node->type->hasAttribute(path[0].attribute)) {
        report(status, invalid("The attribute does not belong to this node"));
        return found;
    }
    // Input reads evaluate first so that upstream values are current; output reads skip it because
    // the compute is about to write them.
    if (evaluate) scene.evaluate(*node, path);
    found.slot = scene.slotFor(*node, path, &found.component);
    found.attribute = path.back().attribute;
    report(status, MS::kSuccess);
    return found;
}

mayahost::PlugPath pathOfAttribute(const MObject& attribute) {
    const Attribute* a = mayahost::attributeOf(attribute);
    // An unknown attribute gives an empty path, which locate then refuses.
    return a ? mayahost::pathOf(a) : mayahost::PlugPath();
}

}  // namespace

MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status) {
    Located l = locate(node_, mayahost::plugPath(plug), true, status);
    return MDataHandle(l.slot, l.attribute, l.component, node_);
}

MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status) {
    Located l = locate(node_, pathOfAttribute(attribute), true, status);
    return MDataHandle(l.slot, l.attribute, l.component, node_);
}

MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status) {
    Located l = locate(node_, mayahost::plugPath(plug), false, status);
    return MDataHandle(l.slot, l.attribute, l.component, node_);
}

MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status) {
    Located l = locate(node_, pathOfAttribute(attribute), false, status);
    return MDataHandle(l.slot, l.attribute, l.component, node_);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MPlug& plug, MStatus* status) {
    Located l = locate(node_, mayahost::plugPath(plug), true, status);
    // Array handles take no component, so a component found for the path is dropped.
    return MArrayDataHandle(l.slot, l.attribute, node_);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* status) {
    Located l = locate(node_, pathOfAttribute(attribute), true, status);
    return MArrayDataHandle(l.slot, l.attribute, node_);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MPlug& plug, MStatus* status) {
    Located l = locate(node_, mayahost::plugPath(plug), false, status);
    return MArrayDataHandle(l.slot, l.attribute, node_);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* status) {
    Located l = locate(node_, pathOfAttribute(attribute), false, status);
    return MArrayDataHandle(l.slot, l.attribute, node_);
}

MStatus MDataBlock::setClean(const MPlug& plug) {
    if (!node_ || mayahost::plugPath(plug).empty()) return invalid("No plug");
    // Only the plug's last attribute is used, so element indices in the path play no part in what
    // is cleaned.
    mayahost::Scene::current().clean(*node_, mayahost::plugPath(plug).back().attribute);
    return MS::kSuccess;
}

MStatus MDataBlock::setClean(const MObject& attribute) {
    const Attribute* a = mayahost::attributeOf(attribute);
    if (!node_ || !a) return invalid("No attribute");
    mayahost::Scene::current().clean(*node_, a);
    return MS::kSuccess;
}

bool MDataBlock::isClean(const MPlug& plug) {
    // No node, or an empty plug path, counts as not clean.
    return node_ && !mayahost::plugPath(plug).empty() && !mayahost::Scene::current().isDirty(*node_, mayahost::plugPath(plug).back().attribute);
}

bool MDataBlock::isClean(const MObject& attribute) {
    const Attribute* a = mayahost::attributeOf(attribute);
    return node_ && a && !mayahost::Scene::current().isDirty(*node_, a);
}
