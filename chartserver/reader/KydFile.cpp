// KydFile: loading the lists through the reader library, lookups, entries and selectors; and
// the registration of the creatable reader classes.
#include "chartserver/reader/KydFile.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "chartserver/reader/KydEntries.h"
#include "chartserver/reader/KydSelectors.h"
#include "chartserver/reader/ReaderLibrary.h"
#include "common/darray/DArray.h"
#include "common/files/File.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/Like.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

// Each registrar lets the class registry create its class by id or name. A KydFile made this way
// has an empty path until setPath, so fileExists fails and every list stays unmade.
com::ClassRegistrar fileRegistrar(CLSID_KydFile, std::string(ClassName_KydFile),
                                  [] { return std::make_shared<KydFile>(); });
com::ClassRegistrar locationSelectorRegistrar(CLSID_KydLocationSelector,
                                              std::string(ClassName_KydLocationSelector), [] {
                                                  return std::make_shared<KydLocationSelector>();
                                              });
com::ClassRegistrar timeSelectorRegistrar(CLSID_KydTimeSelector,
                                          std::string(ClassName_KydTimeSelector),
                                          [] { return std::make_shared<KydTimeSelector>(); });

// The fixed width of each name slot in the arrays handed to the reader library. The name arrays
// hold non-Unicode strings of this length.
constexpr std::int32_t kNameLength = 21;
// Each call to the library gets the path followed by this many spaces, not the bare path.
constexpr std::size_t kFileNamePadding = 256;

// What the reader library gets and leaves in its scratch arguments; none of it is read back.
struct CallScratch {
    std::int32_t zero = 0;
    std::int32_t one = 1;
    std::int32_t error = 0;
    // The work buffer the library may write into. It is zeroed for every call because each load
    // builds its own CallScratch.
    std::int16_t work[128] = {};
};

// An empty array of the given element type. The loaders set its counts and memory before the
// library writes into it.
vitrum::DArrayPtr newArray(std::int32_t type) {
    auto a = std::make_shared<vitrum::DArray>();
    a->setTypeNumber(type);
    return a;
}

vitrum::DArrayPtr newNameArray() {
    auto a = newArray(vitrum::daString);
    a->setUnicode(false);
    a->setMaxStringLength(kNameLength);
    return a;
}

// Lowers byte by byte with std::tolower in the current C locale, for case-insensitive name
// matching. The unsigned char cast keeps bytes above 127 out of undefined behaviour.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Nothing is loaded here: the lists load on the first call that needs them.
KydFilePtr newKydFile(const std::string& path) {
    auto file = std::make_shared<KydFile>();
    file->setPath(path);
    return file;
}

KydFile::KydFile() = default;
KydFile::~KydFile() = default;

void* KydFile::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == _KydFile::IID) return static_cast<_KydFile*>(this);
    return Object::interfacePointer(iid);
}

// Shares ownership with the shared_ptr that already owns this file, so the entries and selectors
// made from it keep it alive. The file must be owned by a shared_ptr (make_shared, as newKydFile
// and the registrar do), or shared_from_this throws.
KydFilePtr KydFile::self() { return KydFilePtr(shared_from_this(), this); }

std::shared_ptr<vitrum::File> KydFile::File() { return std::make_shared<vitrum::File>(path_); }

// An empty path, a path that is not a regular file, or a filesystem error (caught in ec, not
// thrown) all count as no file.
bool KydFile::fileExists() const {
    std::error_code ec;
    return !path_.empty() && std::filesystem::is_regular_file(path_, ec);
}

// --- loading ---

void KydFile::CollectGeneralData() {
    // With no file nothing loads and the lists stay null: the counts then raise 91, and lookups
    // give entries at -1. Each list loads only while it is still null, so a list loaded earlier is
    // not fetched again.
    if (!fileExists()) return;
    if (!times_) loadTimes();
    if (!locationNames_) loadLocations();
    if (!parameterNames_) loadParameters();
}

void KydFile::loadTimes() {
    const ReaderFunctions& reader = readerLibrary();
    CallScratch s;
    std::string name = path_ + std::string(kFileNamePadding, ' ');
    std::int32_t dims[5] = {};
    std::int32_t isTime = 1;
    // GETDIM fills dims, and dims[1] is taken as the number of times; a negative count becomes 0
    // on the next line.
    reader.GETDIM(name.c_str(), &s.zero, "tim", &isTime, &s.zero, &s.zero, dims, &s.error, s.work);
    std::int32_t n = std::max(dims[1], 0);
    auto times = newArray(vitrum::daDouble);
    auto types = newArray(vitrum::daDouble);
    // The count is set before memory is allocated, so Address(0) points at n doubles for GETTME to
    // fill.
    times->setCount(n, 0);
    types->setCount(n, 0);
    times->AllocateMemory(n);
    types->AllocateMemory(n);
    times->setIsDateTime(true);
    // An empty list skips the fetch but is still stored as a zero-length array, so it counts as
    // loaded and is not asked for again.
    if (n > 0) {
        double definition[2] = {-1e30, 1e30};
        std::int32_t returned = 0;
        name = path_ + std::string(kFileNamePadding, ' ');
        reader.GETTME(name.c_str(), &s.zero, definition, &s.one, &s.zero, &s.zero, &n,
                      static_cast<double*>(times->Address(0)),
                      static_cast<double*>(types->Address(0)), &returned, &s.error, s.work);
    }
    // The members are set only after the library call returns, so an exception leaves times_ null
    // and a later access retries the load.
    times_ = times;
    timeTypes_ = types;
}

void KydFile::loadLocations() {
    const ReaderFunctions& reader = readerLibrary();
    CallScratch s;
    std::string name = path_ + std::string(kFileNamePadding, ' ');
    std::int32_t dims[5] = {};
    reader.GETDIM(name.c_str(), &s.zero, "loc", &s.zero, &s.zero, &s.zero, dims, &s.error, s.work);
    // dims[0] is read as the number of location dimensions and kept within 1..3; dims[1..k] are
    // the counts of each. For example, dims {2, 4, 5} gives k 2 and a 4 × 5 shape of 20 locations.
    const std::int32_t k = std::clamp(dims[0], 1, 3);
    auto names = newNameArray();
    auto types = newArray(vitrum::daLong);
    auto ids = newArray(vitrum::daLong);
    std::int64_t total = 1;
    for (std::int32_t d = 0; d < k; ++d) {
        const std::int32_t count = std::max(dims[d + 1], 0);
        // The product is kept in 64 bits and checked after each step. A factor is at most the
        // 32-bit maximum and total was at most that before the step, so the product cannot
        // overflow; anything over the maximum raises OutOfMemory before any allocation.
        total *= count;
        if (total > std::numeric_limits<std::int32_t>::max())
            throw com::ComError(com::errors::OutOfMemory, "KydObjects10", "Out of memory");
        // Names, types and identifiers share one shape, so position i means the same location in
        // all three.
        for (auto& a : {names, types, ids}) a->setCount(count, d);
    }
    std::int32_t capacity = static_cast<std::int32_t>(total);
    for (auto& a : {names, types, ids}) a->AllocateMemory(capacity);
    // A zero count in any dimension makes the capacity 0, and the fetch is skipped.
    if (capacity > 0) {
        std::int32_t returned = 0;
        reader.GETLOC(path_.c_str(), &s.zero, "*", &s.one, &s.zero, &s.zero, &capacity,
                      static_cast<char*>(names->Address(0)),
                      static_cast<std::int32_t*>(types->Address(0)),
                      static_cast<std::int32_t*>(ids->Address(0)), &returned, &s.error, s.work);
    }
    locationNames_ = names;
    locationTypes_ = types;
    locationIds_ = ids;
}

void KydFile::loadParameters() {
    const ReaderFunctions& reader = readerLibrary();
    CallScratch s;
    std::string name = path_ + std::string(kFileNamePadding, ' ');
    std::int32_t dims[5] = {};
    reader.GETDIM(name.c_str(), &s.zero, "par", &s.zero, &s.zero, &s.zero, dims, &s.error, s.work);
    // Parameters have one dimension: dims[1] is their count, kept at 0 or above.
    std::int32_t n = std::max(dims[1], 0);
    auto names = newNameArray();
    auto units = newNameArray();
    auto types = newArray(vitrum::daLong);
    auto ids = newArray(vitrum::daLong);
    for (auto& a : {names, units, types, ids}) {
        a->setCount(n, 0);
        a->AllocateMemory(n);
    }
    if (n > 0) {
        std::int32_t returned = 0;
        name = path_ + std::string(kFileNamePadding, ' ');
        // One call fills names, units, types and identifiers, all at the same positions.
        reader.GETPAR(name.c_str(), &s.zero, "*", &s.one, &s.zero, &s.zero, &n, &s.zero,
                      static_cast<char*>(names->Address(0)), static_cast<char*>(units->Address(0)),
                      static_cast<std::int32_t*>(types->Address(0)),
                      static_cast<std::int32_t*>(ids->Address(0)), &returned, &s.error, s.work);
    }
    parameterNames_ = names;
    parameterUnits_ = units;
    parameterTypes_ = types;
    parameterIds_ = ids;
}

// made must be a reference to the member itself: CollectGeneralData fills that member, and
// returning made then returns the loaded list. With a copy, the stale null would come back.
// Without a file, the null comes back anyway.
vitrum::DArrayPtr KydFile::list(const vitrum::DArrayPtr& made) {
    if (!made) CollectGeneralData();
    return made;
}

vitrum::DArrayPtr KydFile::LocationNames() { return list(locationNames_); }
vitrum::DArrayPtr KydFile::LocationIDs() { return list(locationIds_); }
vitrum::DArrayPtr KydFile::LocationTypes() { return list(locationTypes_); }
vitrum::DArrayPtr KydFile::ParameterNames() { return list(parameterNames_); }
vitrum::DArrayPtr KydFile::ParameterTypes() { return list(parameterTypes_); }
vitrum::DArrayPtr KydFile::ParameterUnits() { return list(parameterUnits_); }
vitrum::DArrayPtr KydFile::ParameterIDs() { return list(parameterIds_); }
vitrum::DArrayPtr KydFile::Times() { return list(times_); }
vitrum::DArrayPtr KydFile::TimeTypes() { return list(timeTypes_); }

// --- counts ---

std::int32_t KydFile::countOf(const vitrum::DArrayPtr& list) {
    if (!list)
        throw com::ComError(com::errors::ObjectNotSet, "KydObjects10", "Object variable not set");
    return list->Count(-1);
}

std::int32_t KydFile::TimeCount() { return countOf(Times()); }
std::int32_t KydFile::LocationCount() { return countOf(LocationNames()); }
std::int32_t KydFile::ParameterCount() { return countOf(ParameterNames()); }

// The span from the first to the last time in days, rounded to the nearest whole day by nearbyint.
// For example, times 100.0 and 130.6 give 31. With no file, TimeCount raises before this point.
std::int32_t KydFile::PeriodLengthInDays() {
    const std::int32_t n = TimeCount();
    if (n < 1) return 0;
    return static_cast<std::int32_t>(
        std::nearbyint(times_->ValueAsDouble(n - 1) - times_->ValueAsDouble(0)));
}

// Takes the step from the first two times only. For example, 2451545.0 and 2451545.25 give 0.25.
double KydFile::TimeStepSize() {
    auto times = Times();
    // Fewer than two times have no step (the list's null value is no time).
    if (!times || times->Count(-1) < 2) return 0;
    return times->ValueAsDouble(1) - times->ValueAsDouble(0);
}

std::int32_t KydFile::LocationDimensionCount() {
    auto names = LocationNames();
    if (!names)
        throw com::ComError(com::errors::ObjectNotSet, "KydObjects10", "Object variable not set");
    return names->DimensionCount();
}

// --- lookups ---

std::int32_t KydFile::findByNameOrId(const vitrum::DArrayPtr& names, const vitrum::DArrayPtr& ids,
                                     const std::string& name, std::int32_t id) {
    // A missing list means no file, so nothing can be found.
    if (!names || !ids) return -1;
    const std::int32_t n = names->Count(-1);
    // Any negative id switches to name matching, and an empty name then picks the first entry.
    // Names match case-insensitively and in full. For both names and ids, the first match wins, so
    // duplicates resolve to the lowest position.
    if (id < 0) {
        if (name.empty()) return n > 0 ? 0 : -1;
        const std::string wanted = lowered(name);
        for (std::int32_t i = 0; i < n; ++i)
            if (lowered(names->Value1D(i).toString()) == wanted) return i;
        return -1;
    }
    for (std::int32_t i = 0; i < n; ++i)
        if (ids->ValueAsLong(i) == id) return i;
    return -1;
}

// Always returns an entry, at -1 when nothing matched; Exists tells the caller whether it is real.
KydLocationPtr KydFile::Location(const std::string& Name, std::int32_t ID) {
    const std::int32_t index = findByNameOrId(LocationNames(), LocationIDs(), Name, ID);
    return std::make_shared<KydLocationObject>(self(), index);
}

KydParameterPtr KydFile::Parameter(const std::string& Name, std::int32_t ID) {
    const std::int32_t index = findByNameOrId(ParameterNames(), ParameterIDs(), Name, ID);
    return std::make_shared<KydParameterObject>(self(), index);
}

// Keys are the identifiers as decimal text, so identifier 10 gives key "10". Matching is done by
// vitrum::text::like against NamePattern.
KeyedCollection<KydLocation> KydFile::LocationCollection(const std::string& NamePattern) {
    KeyedCollection<KydLocation> result;
    auto names = LocationNames();
    auto ids = LocationIDs();
    if (!names || !ids) return result;
    for (std::int32_t i = 0; i < names->Count(-1); ++i) {
        if (vitrum::text::like(names->Value1D(i).toString(), NamePattern))
            result.emplace_back(std::to_string(ids->ValueAsLong(i)),
                                std::make_shared<KydLocationObject>(self(), i));
    }
    return result;
}

KeyedCollection<KydParameter> KydFile::ParameterCollection(const std::string& NamePattern) {
    KeyedCollection<KydParameter> result;
    auto names = ParameterNames();
    auto ids = ParameterIDs();
    if (!names || !ids) return result;
    for (std::int32_t i = 0; i < names->Count(-1); ++i) {
        if (vitrum::text::like(names->Value1D(i).toString(), NamePattern))
            result.emplace_back(std::to_string(ids->ValueAsLong(i)),
                                std::make_shared<KydParameterObject>(self(), i));
    }
    return result;
}

KydTimePtr KydFile::Time(const com::Variant& DateTime, std::int32_t Index) {
    auto times = Times();
    const std::int32_t n = times ? times->Count(-1) : 0;
    std::int32_t index = -1;
    // A given Index takes precedence; with Index -1 and no DateTime, position 0 is used. For
    // example, Index -4 becomes 0, and Index 5 in a list of three times becomes -1.
    if (Index != -1 || DateTime.isMissing()) {
        index = std::max(Index, 0);
        if (index >= n) index = -1;  // beyond the list: no such time
    } else {
        // Times are matched by their DateTimeX text, not by the number. Two times that format to
        // the same text count as equal, and the first such time wins.
        vitrum::DateTimeX wanted;
        wanted.setValue(DateTime);
        const std::string text = wanted.Value();
        for (std::int32_t i = 0; i < n && index < 0; ++i) {
            vitrum::DateTimeX candidate;
            candidate.setJulianDate(times->ValueAsDouble(i));
            if (candidate.Value() == text) index = i;
        }
    }
    return std::make_shared<KydTimeObject>(self(), index);
}

// Position 0, which Time turns into -1 when the list is empty.
KydTimePtr KydFile::FirstTime() { return Time(com::Variant::missing(), 0); }

KydTimePtr KydFile::LastTime() {
    auto times = Times();
    const std::int32_t n = times ? times->Count(-1) : 0;
    // An empty or missing list gives n 0, so the position is -1.
    return std::make_shared<KydTimeObject>(self(), n - 1);
}

KydParameterPtr KydFile::FirstParameter() {
    auto names = ParameterNames();
    // An empty or missing list gives -1. FirstLocation and LastLocation below ignore their name
    // and identifier arguments.
    return std::make_shared<KydParameterObject>(self(), names && names->Count(-1) > 0 ? 0 : -1);
}

KydParameterPtr KydFile::LastParameter() {
    auto names = ParameterNames();
    return std::make_shared<KydParameterObject>(self(), names ? names->Count(-1) - 1 : -1);
}

KydLocationPtr KydFile::FirstLocation(const std::string&, std::int32_t) {
    auto names = LocationNames();
    return std::make_shared<KydLocationObject>(self(), names && names->Count(-1) > 0 ? 0 : -1);
}

KydLocationPtr KydFile::LastLocation(const std::string&, std::int32_t) {
    auto names = LocationNames();
    return std::make_shared<KydLocationObject>(self(), names ? names->Count(-1) - 1 : -1);
}

// The selection runs from the first to the last location on dimension 0, stepping through the
// identifiers by identifierStep.
KydLocationSelectorPtr KydFile::AllLocationsSelector() {
    auto selector = std::make_shared<KydLocationSelector>();
    selector->setFirst(FirstLocation(), 0);
    selector->setLast(LastLocation(), 0);
    selector->setStepSize(identifierStep(), 0);
    return selector;
}

std::int32_t KydFile::identifierStep() {
    // A selection steps through identifiers. Files number their locations 1, 2, 3 ... mostly,
    // but identifiers such as 10, 20, 30 are just as regular: stepping by their difference
    // selects every location once. Irregular identifiers keep the step 1.
    auto ids = LocationIDs();
    const std::int32_t n = ids ? ids->Count(-1) : 0;
    if (n < 2) return 1;
    // For example, identifiers 10, 20, 30 give 10 and 5, 3, 1 give -2, while 1, 2, 4 give 1. The
    // difference is taken in 64 bits so that extreme identifiers cannot overflow.
    const std::int64_t step = static_cast<std::int64_t>(ids->ValueAsLong(1)) - ids->ValueAsLong(0);
    // A zero step (repeated identifiers) or one outside the 32-bit range falls back to 1.
    if (step == 0 || step < std::numeric_limits<std::int32_t>::min() ||
        step > std::numeric_limits<std::int32_t>::max())
        return 1;
    for (std::int32_t i = 2; i < n; ++i)
        if (static_cast<std::int64_t>(ids->ValueAsLong(i)) - ids->ValueAsLong(i - 1) != step)
            return 1;
    return static_cast<std::int32_t>(step);
}

// The step is TimeStepSize, the gap between the first two times.
KydTimeSelectorPtr KydFile::AllTimesSelector() {
    auto selector = std::make_shared<KydTimeSelector>();
    selector->setFirst(FirstTime());
    selector->setLast(LastTime());
    selector->setStepSize(TimeStepSize());
    return selector;
}

}  // namespace kyd::chart
