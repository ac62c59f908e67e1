// KydParameter, KydLocation and KydTime entries of a result file.
#include "chartserver/reader/KydEntries.h"

#include "chartserver/reader/KydFile.h"
#include "chartserver/reader/KydSelectors.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

// Trims only blanks, not tabs, and an all-blank text becomes empty. Example: "  m3/s " gives
// "m3/s".
std::string trimmedText(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Calls that need the file's readers, not just its lists, go through here, so they throw
// ObjectNotSet when the parent is missing or is not a KydFile.
std::shared_ptr<KydFile> fileOf(const KydFilePtr& parent) {
    auto file = std::dynamic_pointer_cast<KydFile>(parent);
    if (!file)
        throw com::ComError(com::errors::ObjectNotSet, "KydObjects10", "Object variable not set");
    return file;
}

}  // namespace

// Every entry is just an index into its parent's lists, and this checks it against the given list
// on each call: a null list, a negative index or one at or past Count(-1) all give nullopt and the
// caller's default.
std::optional<std::int32_t> KydEntryBase::position(const vitrum::DArrayPtr& list) const {
    if (!list || index_ < 0 || index_ >= list->Count(-1)) return std::nullopt;
    return index_;
}

// --- KydParameter ---

void* KydParameterObject::interfacePointer(const com::Guid& iid) noexcept {
    // Hands out the KydParameter part for its own interface id and leaves all others to the base
    // object.
    if (iid == KydParameter::IID) return static_cast<KydParameter*>(this);
    return Object::interfacePointer(iid);
}

// Aliasing constructor: shares ownership with the object but points at its KydParameter part.
KydParameterPtr KydParameterObject::self() { return KydParameterPtr(shared_from_this(), this); }

std::string KydParameterObject::Name() {
    // Each read fetches the parent's list anew, so the value follows the file; missing data gives
    // an empty name, type 0, ID -1 and an empty unit.
    if (!parent_) return {};
    auto names = parent_->ParameterNames();
    const auto i = position(names);
    return i ? names->Value1D(*i).toString() : std::string();
}

std::int32_t KydParameterObject::TypeNumber() {
    auto types = parent_ ? parent_->ParameterTypes() : nullptr;
    const auto i = position(types);
    return i ? types->ValueAsLong(*i) : 0;
}

std::int32_t KydParameterObject::ID() {
    auto ids = parent_ ? parent_->ParameterIDs() : nullptr;
    const auto i = position(ids);
    return i ? ids->ValueAsLong(*i) : -1;
}

std::string KydParameterObject::Unit() {
    auto units = parent_ ? parent_->ParameterUnits() : nullptr;
    const auto i = position(units);
    return i ? trimmedText(units->Value1D(*i).toString()) : std::string();
}

// Existence is judged by the name list alone; the other readers check their own lists.
bool KydParameterObject::Exists() {
    return parent_ && position(parent_->ParameterNames()).has_value();
}

vitrum::DArrayPtr KydParameterObject::Values(KydLocationSelectorPtr LocationSelector,
                                             KydTimeSelectorPtr TimeSelector) {
    // Unlike the reading members above, this throws instead of falling back when there is no file
    // parent.
    return fileOf(parent_)->values(index_, std::move(LocationSelector), std::move(TimeSelector));
}

vitrum::DArrayPtr KydParameterObject::TotalTimeSerie(const std::string& LocationName,
                                                     std::int32_t LocationID) {
    auto file = fileOf(parent_);
    // An empty name without identifier is the first location; an identifier counts also
    // without a name.
    KydLocationPtr location = file->Location(LocationName, LocationID);
    // Selects just that one location, from it to itself in steps of one, across all times.
    auto selector = std::make_shared<KydLocationSelector>();
    selector->setFirst(location, 0);
    selector->setLast(location, 0);
    selector->setStepSize(1, 0);
    return Values(selector, file->AllTimesSelector());
}

vitrum::DArrayPtr KydParameterObject::LocationValues(const com::Variant& DateTime,
                                                     std::int32_t Index) {
    auto file = fileOf(parent_);
    KydTimePtr time = file->Time(DateTime, Index);
    // Selects one time step at the given time, with the file's own step size, across all
    // locations.
    auto selector = std::make_shared<KydTimeSelector>();
    selector->setFirst(time);
    selector->setLast(time);
    selector->setStepSize(file->TimeStepSize());
    return Values(file->AllLocationsSelector(), selector);
}

// --- KydLocation ---

void* KydLocationObject::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == KydLocation::IID) return static_cast<KydLocation*>(this);
    return Object::interfacePointer(iid);
}

// Same fallbacks as parameters: empty name, type 0, ID -1.
std::string KydLocationObject::Name() {
    auto names = parent_ ? parent_->LocationNames() : nullptr;
    const auto i = position(names);
    return i ? names->Value1D(*i).toString() : std::string();
}

std::int32_t KydLocationObject::TypeNumber() {
    auto types = parent_ ? parent_->LocationTypes() : nullptr;
    const auto i = position(types);
    return i ? types->ValueAsLong(*i) : 0;
}

std::int32_t KydLocationObject::ID() {
    auto ids = parent_ ? parent_->LocationIDs() : nullptr;
    const auto i = position(ids);
    return i ? ids->ValueAsLong(*i) : -1;
}

bool KydLocationObject::Exists() {
    return parent_ && position(parent_->LocationNames()).has_value();
}

// --- KydTime ---

void* KydTimeObject::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == KydTime::IID) return static_cast<KydTime*>(this);
    return Object::interfacePointer(iid);
}

// Time types are read as doubles, unlike the integer types of parameters and locations.
double KydTimeObject::TypeNumber() {
    auto types = parent_ ? parent_->TimeTypes() : nullptr;
    const auto i = position(types);
    return i ? types->ValueAsDouble(*i) : 0;
}

double KydTimeObject::JulianDate() {
    auto times = parent_ ? parent_->Times() : nullptr;
    const auto i = position(times);
    return i ? times->ValueAsDouble(*i) : 0;
}

std::shared_ptr<vitrum::DateTimeX> KydTimeObject::DateTimeX() {
    // Null when the index is outside the time list, so DateTime below then gives an empty text.
    if (!Exists()) return nullptr;
    auto value = std::make_shared<vitrum::DateTimeX>();
    value->setJulianDate(JulianDate());
    return value;
}

bool KydTimeObject::Exists() { return parent_ && position(parent_->Times()).has_value(); }

std::string KydTimeObject::DateTime() {
    auto value = DateTimeX();
    return value ? value->Value() : std::string();
}

}  // namespace kyd::chart
