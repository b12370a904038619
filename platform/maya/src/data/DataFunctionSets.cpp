// Data objects other than meshes, and their function sets.
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnVectorArrayData.h>

#include "data/DataTypes.h"
#include "data/HostText.h"

namespace mayahost {

// Counts the elements of whichever storage matches the kind; any other kind counts as 0.
size_t ArrayAttrsData::Entry::size() const {
    switch (kind) {
        case kVector: return vectors->size();
        case kDouble: return doubles->size();
        case kInt: return ints->size();
        default: return 0;
    }
}

// Each present storage is copied into a new vector, so edits to the clone never reach the
// original; absent storage stays null.
std::shared_ptr<Data> ArrayAttrsData::clone() const {
    auto copy = std::make_shared<ArrayAttrsData>();
    for (const Entry& e : entries) {
        Entry c{e.name, e.kind, nullptr, nullptr, nullptr};
        if (e.vectors) c.vectors = std::make_shared<std::vector<MVector>>(*e.vectors);
        if (e.doubles) c.doubles = std::make_shared<std::vector<double>>(*e.doubles);
        if (e.ints) c.ints = std::make_shared<std::vector<int>>(*e.ints);
        copy->entries.push_back(c);
    }
    return copy;
}

ArrayAttrsData::Entry* ArrayAttrsData::find(const std::string& name) {
    // Returns the first entry with that name, or null when there is none.
    for (Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

ArrayAttrsData::Entry* ArrayAttrsData::obtain(const std::string& name, Kind kind) {
    // An existing name of another kind gives null instead of replacing the entry, so a name is
    // never held twice and never changes kind.
    if (Entry* e = find(name)) return e->kind == kind ? e : nullptr;
    Entry e{name, kind, nullptr, nullptr, nullptr};
    // A new entry gets empty storage of its own kind only; the other two storages stay null.
    if (kind == kVector) e.vectors = std::make_shared<std::vector<MVector>>();
    if (kind == kDouble) e.doubles = std::make_shared<std::vector<double>>();
    if (kind == kInt) e.ints = std::make_shared<std::vector<int>>();
    entries.push_back(e);
    return &entries.back();
}

bool ArrayAttrsData::remove(const std::string& name) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->name == name) {
            // Only the first match is removed, and obtain never adds a second entry with the same
            // name.
            entries.erase(it);
            return true;
        }
    return false;
}

std::shared_ptr<Data> VectorArrayData::clone() const {
    auto copy = std::make_shared<VectorArrayData>();
    *copy->values = *values;
    return copy;
}

}  // namespace mayahost

using mayahost::ArrayAttrsData;

namespace {

void report(MStatus* status, const MStatus& value) {
    // Writes only when the caller passed a status pointer.
    if (status) *status = value;
}

MStatus wrongObject(const char* what) {
    return mayahost::statusWithText(MS::kInvalidParameter, MString("(kInvalidParameter): The object is not ") + what);
}

template <class T>
std::shared_ptr<T> dataOf(const MObject& object) {
    // Null when the object holds no data or holds data of another type.
    return std::dynamic_pointer_cast<T>(mayahost::hostObject(object));
}

template <class T>
MStatus attach(MObject& target, const MObject& object, const char* what) {
    // The object is stored even when its data is the wrong type, so the status is the only sign;
    // later calls then report a wrong object or return defaults.
    target = object;
    return dataOf<T>(object) ? MStatus() : wrongObject(what);
}

const char* kArraySet = "array-attribute data";

}  // namespace

// ---- MFnArrayAttrsData

MFnArrayAttrsData::MFnArrayAttrsData(const MObject& object, MStatus* status) { report(status, setObject(object)); }

MStatus MFnArrayAttrsData::setObject(const MObject& object) { return attach<ArrayAttrsData>(object_, object, kArraySet); }

MObject MFnArrayAttrsData::create(MStatus* status) {
    // Wraps fresh, empty data and makes it this function set's object.
    object_ = mayahost::objectFor(std::make_shared<ArrayAttrsData>());
    report(status, MS::kSuccess);
    return object_;
}

unsigned int MFnArrayAttrsData::count() const {
    auto data = dataOf<ArrayAttrsData>(object_);
    // Reports the length of the first array only; no arrays, or a wrong object, gives 0.
    return data && !data->entries.empty() ? unsigned(data->entries.front().size()) : 0;
}

MStringArray MFnArrayAttrsData::list(MStatus* status) const {
    MStringArray names;
    auto data = dataOf<ArrayAttrsData>(object_);
    // A wrong object yields an empty list along with a failing status.
    report(status, data ? MStatus() : wrongObject(kArraySet));
    if (data)
        for (auto& e : data->entries) names.append(mayahost::mString(e.name));
    return names;
}

bool MFnArrayAttrsData::checkArrayExist(const MString& name, Type& arrayType, MStatus* status) {
    auto data = dataOf<ArrayAttrsData>(object_);
    report(status, data ? MStatus() : wrongObject(kArraySet));
    ArrayAttrsData::Entry* e = data ? data->find(name.asChar()) : nullptr;
    // The Type value is built directly from the entry kind, so the two enumerations must share
    // values; a missing name gives kInvalid.
    arrayType = e ? Type(e->kind) : kInvalid;
    return e != nullptr;
}

namespace {

ArrayAttrsData::Entry* entryFor(const MObject& object, const MString& name, ArrayAttrsData::Kind kind, bool create,
                                MStatus* status) {
    auto data = dataOf<ArrayAttrsData>(object);
    if (!data) {
        report(status, wrongObject(kArraySet));
        return nullptr;
    }
    // With create set, a missing name is added; without it, a missing name fails, and a name of
    // another kind fails either way.
    ArrayAttrsData::Entry* e = create ? data->obtain(name.asChar(), kind) : data->find(name.asChar());
    if (!e || e->kind != kind) {
        report(status, mayahost::statusWithText(MS::kInvalidParameter, MString("(kInvalidParameter): No array \"") + name +
                                                          "\" of that kind in the point set"));
        return nullptr;
    }
    report(status, MS::kSuccess);
    return e;
}

}  // namespace

MVectorArray MFnArrayAttrsData::vectorArray(const MString& name, MStatus* status) {
    auto* e = entryFor(object_, name, ArrayAttrsData::kVector, true, status);
    // Creates the named array on first use, so asking for "position" on empty data adds it;
    // getVectorData below never adds an array.
    return e ? mayahost::sharedArray<MVectorArray>(e->vectors) : MVectorArray();
}

MDoubleArray MFnArrayAttrsData::doubleArray(const MString& name, MStatus* status) {
    auto* e = entryFor(object_, name, ArrayAttrsData::kDouble, true, status);
    return e ? mayahost::sharedArray<MDoubleArray>(e->doubles) : MDoubleArray();
}

MIntArray MFnArrayAttrsData::intArray(const MString& name, MStatus* status) {
    auto* e = entryFor(object_, name, ArrayAttrsData::kInt, true, status);
    return e ? mayahost::sharedArray<MIntArray>(e->ints) : MIntArray();
}

MVectorArray MFnArrayAttrsData::getVectorData(const MString& name, MStatus* status) {
    auto* e = entryFor(object_, name, ArrayAttrsData::kVector, false, status);
    // Never creates anything: an unknown name or a different kind gives an empty array and a
    // failing status.
    return e ? mayahost::sharedArray<MVectorArray>(e->vectors) : MVectorArray();
}

MDoubleArray MFnArrayAttrsData::getDoubleData(const MString& name, MStatus* status) {
    auto* e = entryFor(object_, name, ArrayAttrsData::kDouble, false, status);
    return e ? mayahost::sharedArray<MDoubleArray>(e->doubles) : MDoubleArray();
}

MIntArray MFnArrayAttrsData::getIntData(const MString& name, MStatus* status) {
    auto* e = entryFor(object_, name, ArrayAttrsData::kInt, false, status);
    return e ? mayahost::sharedArray<MIntArray>(e->ints) : MIntArray();
}

MStatus MFnArrayAttrsData::clear() {
    auto data = dataOf<ArrayAttrsData>(object_);
    if (!data) return wrongObject(kArraySet);
    // Removes every named array, which makes count() return 0.
    data->entries.clear();
    return MS::kSuccess;
}

// ---- MFnVectorArrayData

MFnVectorArrayData::MFnVectorArrayData(const MObject& object, MStatus* status) { report(status, setObject(object)); }

MStatus MFnVectorArrayData::setObject(const MObject& object) {
    return attach<mayahost::VectorArrayData>(object_, object, "vector-array data");
}

// The argument-free create overloads in this file delegate with an empty or default value.
MObject MFnVectorArrayData::create(MStatus* status) { return create(MVectorArray(), status); }

MObject MFnVectorArrayData::create(const MVectorArray& values, MStatus* status) {
    auto data = std::make_shared<mayahost::VectorArrayData>();
    *data->values = *mayahost::arrayStorage(values);
    object_ = mayahost::objectFor(data);
    report(status, MS::kSuccess);
    return object_;
}

unsigned int MFnVectorArrayData::length(MStatus* status) const {
    auto data = dataOf<mayahost::VectorArrayData>(object_);
    report(status, data ? MStatus() : wrongObject("vector-array data"));
    // Returns 0 for a wrong object, alongside the failing status.
    return data ? unsigned(data->values->size()) : 0;
}

MVectorArray MFnVectorArrayData::array(MStatus* status) {
    auto data = dataOf<mayahost::VectorArrayData>(object_);
    report(status, data ? MStatus() : wrongObject("vector-array data"));
    return data ? mayahost::sharedArray<MVectorArray>(data->values) : MVectorArray();
}

MStatus MFnVectorArrayData::copyTo(MVectorArray& values) const {
    auto data = dataOf<mayahost::VectorArrayData>(object_);
    if (!data) return wrongObject("vector-array data");
    // Fills values from the held elements through MVectorArray::copy.
    values.copy(mayahost::sharedArray<MVectorArray>(data->values));
    return MS::kSuccess;
}

MStatus MFnVectorArrayData::set(const MVectorArray& values) {
    auto data = dataOf<mayahost::VectorArrayData>(object_);
    if (!data) return wrongObject("vector-array data");
    *data->values = *mayahost::arrayStorage(values);
    return MS::kSuccess;
}

MVector MFnVectorArrayData::operator[](unsigned int index) const {
    auto data = dataOf<mayahost::VectorArrayData>(object_);
    // A wrong object, or an index at or past the end, gives a default MVector instead of failing.
    return data && index < data->values->size() ? (*data->values)[index] : MVector();
}

// ---- MFnStringData

MFnStringData::MFnStringData(const MObject& object, MStatus* status) { report(status, setObject(object)); }

MStatus MFnStringData::setObject(const MObject& object) {
    return attach<mayahost::StringData>(object_, object, "string data");
}

MObject MFnStringData::create(MStatus* status) { return create(MString(), status); }

MObject MFnStringData::create(const MString& value, MStatus* status) {
    auto data = std::make_shared<mayahost::StringData>();
    // Keeps the text as a std::string built from asChar.
    data->value = value.asChar();
    object_ = mayahost::objectFor(data);
    report(status, MS::kSuccess);
    return object_;
}

MString MFnStringData::string(MStatus* status) const {
    auto data = dataOf<mayahost::StringData>(object_);
    report(status, data ? MStatus() : wrongObject("string data"));
    return data ? mayahost::mString(data->value) : MString();
}

MStatus MFnStringData::set(const MString& value) {
    auto data = dataOf<mayahost::StringData>(object_);
    if (!data) return wrongObject("string data");
    data->value = value.asChar();
    return MS::kSuccess;
}

// ---- MFnMatrixData

MFnMatrixData::MFnMatrixData(const MObject& object, MStatus* status) { report(status, setObject(object)); }

MStatus MFnMatrixData::setObject(const MObject& object) {
    return attach<mayahost::MatrixData>(object_, object, "matrix data");
}

MObject MFnMatrixData::create(MStatus* status) { return create(MMatrix(), status); }

MObject MFnMatrixData::create(const MMatrix& value, MStatus* status) {
    auto data = std::make_shared<mayahost::MatrixData>();
    data->value = value;
    object_ = mayahost::objectFor(data);
    report(status, MS::kSuccess);
    return object_;
}

const MMatrix& MFnMatrixData::matrix(MStatus* status) const {
    auto data = dataOf<mayahost::MatrixData>(object_);
    report(status, data ? MStatus() : wrongObject("matrix data"));
    // The returned reference points into the held data and stays valid only while that data object
    // lives; a wrong object gives the shared identity matrix.
    return data ? data->value : MMatrix::identity;
}

MStatus MFnMatrixData::set(const MMatrix& value) {
    auto data = dataOf<mayahost::MatrixData>(object_);
    if (!data) return wrongObject("matrix data");
    data->value = value;
    return MS::kSuccess;
}
