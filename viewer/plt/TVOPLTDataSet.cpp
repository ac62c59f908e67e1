// One open history or map file and its conversions between names, identifiers,
// times and index values.
#include "viewer/plt/TVOPLTDataSet.h"

#include <cmath>
#include <limits>
#include <vector>

#include "viewer/plt/AnsiText.h"
#include "viewer/plt/ArgumentChecks.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/NameBlock.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TvoError.h"
#include "viewer/plt/ZevozuvLibrary.h"

namespace kyd::plt {

namespace {

// Kind codes that tell the description calls whether parameters or locations are meant.
constexpr std::int32_t kParameterKind = 1;
constexpr std::int32_t kLocationKind = 2;
// Two times match when they are at most a quarter of a second apart.
constexpr double kTimeTolerance = 0.25 / 86400.0;

// Reads a block of n names of the given width through one of the library's
// block operations; blank names when the width is not positive.
template <class Read>
std::vector<std::string> readNames(std::int32_t n, std::int32_t width, Read read) {
    // No names for a non-positive count.
    if (n <= 0) return {};
    // With no positive width, read is never called and every name is empty.
    if (width <= 0) return std::vector<std::string>(static_cast<std::size_t>(n));
    // The block is filled with blanks, so slots the library leaves alone parse as empty names.
    std::string block(static_cast<std::size_t>(n) * static_cast<std::size_t>(width), ' ');
    read(block.data());
    return parseNameBlock(block, static_cast<std::size_t>(n), width);
}

// Index search: for each wanted element, search from after the previous match
// and, when an earlier element was found, once more from the start.
template <class T, class Match>
IntArray searchIndices(const BasedArray<T>& wanted, const BasedArray<T>& source, Match match) {
    // The result takes wanted's lower bound and starts at 0. An empty source returns it with every
    // entry still 0, not -1.
    IntArray result(wanted.lower, std::vector<std::int32_t>(wanted.items.size(), 0));
    if (source.empty()) return result;
    const std::size_t n = source.items.size();
    // start is just after the last match, so ascending lists are found in one pass.
    std::size_t start = 0;
    bool foundAny = false;
    for (std::size_t i = 0; i < wanted.items.size(); ++i) {
        std::size_t found = n;
        for (std::size_t j = start; j < n; ++j)
            if (match(wanted.items[i], source.items[j])) {
                found = j;
                break;
            }
        // Searches from the start only after an earlier match. With a source of [A,B,C] at base 1
        // and wanted [C,A], C is found at 3. A is not found after it, so the search starts again
        // from the front and gives 1, for a result of [3,1].
        if (found == n && foundAny)
            for (std::size_t j = 0; j < n; ++j)
                if (match(wanted.items[i], source.items[j])) {
                    found = j;
                    break;
                }
        if (found == n) {
            // -1 marks a name, id or time that is not in the source.
            result.items[i] = -1;
        } else {
            // Stored as an index value in the source's bounds, not as a position: a base-0 source
            // gives positions as they are.
            result.items[i] = source.lower + static_cast<std::int32_t>(found);
            start = found + 1;
            foundAny = true;
        }
    }
    return result;
}

// result(i) := source at index value Indices(i), with the bounds of Indices.
template <class T>
BasedArray<T> lookup(const IntArray& Indices, const BasedArray<T>& source) {
    // The result keeps Indices' lower bound, and each entry comes from source.at at the given
    // index value.
    BasedArray<T> result;
    result.lower = Indices.lower;
    result.items.reserve(Indices.items.size());
    for (std::int32_t index : Indices.items) result.items.push_back(source.at(index));
    return result;
}

bool noElements(const auto& values) {
    // True when the array has no values or any dimension has count 0.
    if (values.values.empty()) return true;
    for (std::int32_t c : values.count)
        if (c == 0) return true;
    return false;
}

template <std::size_t N>
bool lowerBoundsAre(const FloatArray<N>& values, std::int32_t Base) {
    // Every dimension must start at Base.
    for (std::int32_t l : values.lower)
        if (l != Base) return false;
    return true;
}

std::vector<std::int32_t> libraryIndices(const IntArray& indices, std::int32_t Base) {
    std::vector<std::int32_t> result = indices.items;
    // The library counts from 1, so base-0 values are raised by one: [0,2] becomes [1,3]. A value
    // of INT32_MAX stays as it is, so the addition cannot overflow.
    if (Base == 0)
        for (std::int32_t& v : result)
            if (v < std::numeric_limits<std::int32_t>::max()) ++v;
    return result;
}

}  // namespace

TVOPLTDataSet::~TVOPLTDataSet() {
    // The handle is zeroed before close, and any exception is swallowed, so a destructor never
    // throws or closes twice.
    if (handle_ == 0) return;
    try {
        std::int32_t handle = handle_;
        handle_ = 0;
        zevozuv().close(&handle);
    } catch (...) {
    }
}

void TVOPLTDataSet::checkBinding(std::int32_t handle, std::int32_t Base) const {
    // A data set is bound to a handle only once, through one of the three Init calls.
    if (bound_) raiseArgumentError("Already initialised");
    if (handle == 0) raiseArgumentError("Zero is not a valid handle");
    checkBase(Base);
}

// Index values base_, base_+1 and so on: base 0 with n = 3 gives [0,1,2].
IntArray TVOPLTDataSet::indexArray(std::int32_t n) const {
    IntArray result(base_, std::vector<std::int32_t>());
    for (std::int32_t i = 0; i < n; ++i) result.items.push_back(base_ + i);
    return result;
}

void TVOPLTDataSet::InitOpen(std::int32_t handle, std::int32_t Base) {
    // checkBinding runs before any field is set, so a refused call leaves the data set unbound.
    checkBinding(handle, Base);
    handle_ = handle;
    base_ = Base;
    bound_ = true;
    // Each Load names itself in subName_ before its library calls, so an error report names the
    // step that failed.
    LoadLocNames();
    LoadPars();
    LoadTimes();
    parIntIds_ = IntArray(base_, std::vector<std::int32_t>());
    // Parameter ids are always 1..nPars_, whatever the base: base 0 with three parameters gives
    // items [1,2,3] at index values 0 to 2.
    for (std::int32_t i = 1; i <= nPars_; ++i) parIntIds_.items.push_back(i);
}

void TVOPLTDataSet::InitHis(std::int32_t handle, const StringArray& ParNames,
                            const IntArray& LocIntIds, const StringArray& LocNames,
                            std::int32_t Base) {
    checkBinding(handle, Base);
    checkArray(ParNames, Base);
    checkArray(LocNames, Base);
    checkArray(LocIntIds, Base);
    // The same checks as CreateHisFile, so a direct call cannot bind mismatched arrays.
    if (LocIntIds.count() != LocNames.count())
        raiseArgumentError("Illegal argument, LocIntIds should contain NLocs elements");
    handle_ = handle;
    base_ = Base;
    bound_ = true;
    parNames_ = ParNames;
    locNames_ = LocNames;
    locIntIds_ = LocIntIds;
    parDescriptions_ = StringArray(base_, std::vector<std::string>());
    locDescriptions_ = StringArray(base_, std::vector<std::string>());
    nPars_ = ParNames.count();
    nLocs_ = LocNames.count();
    parIntIds_ = indexArray(nPars_);
    // indexArray only sizes the array; the items are then overwritten with ids from 1, as in
    // InitOpen.
    for (std::int32_t i = 0; i < nPars_; ++i) parIntIds_.items[i] = i + 1;
    // A new file's time count comes from the library, not from the arguments.
    LoadTimes();
}

void TVOPLTDataSet::InitMap(std::int32_t handle, const StringArray& ParNames,
                            std::int32_t NSegments, std::int32_t Base) {
    checkBinding(handle, Base);
    checkArray(ParNames, Base);
    handle_ = handle;
    base_ = Base;
    bound_ = true;
    parNames_ = ParNames;
    parDescriptions_ = StringArray(base_, std::vector<std::string>());
    // Map files have no location names, ids or descriptions; the segment count stands in for
    // nLocs_.
    locNames_ = StringArray(base_, std::vector<std::string>());
    locIntIds_ = IntArray(base_, std::vector<std::int32_t>());
    locDescriptions_ = StringArray(base_, std::vector<std::string>());
    nPars_ = ParNames.count();
    nLocs_ = NSegments;
    parIntIds_ = indexArray(nPars_);
    for (std::int32_t i = 0; i < nPars_; ++i) parIntIds_.items[i] = i + 1;
    LoadTimes();
}

void TVOPLTDataSet::CheckOpen() const {
    if (handle_ == 0) raiseArgumentError("DataSet is closed");
}

void TVOPLTDataSet::RaiseLastError(std::int32_t result) const {
    raiseLastLibraryError(result, subName_);
}

void TVOPLTDataSet::LoadLocNames() {
    const ZevozuvApi& api = zevozuv();
    subName_ = "LoadLocNames";
    // getNLocs returns the count; only 0 can raise an error, and a negative value becomes 0.
    nLocs_ = api.getNLocs(&handle_);
    RaiseLastError(nLocs_);
    if (nLocs_ < 0) nLocs_ = 0;
    // The arrays are reset first, so a file with no locations leaves them empty at base_.
    locNames_ = StringArray(base_, std::vector<std::string>());
    locIntIds_ = IntArray(base_, std::vector<std::int32_t>());
    locDescriptions_ = StringArray(base_, std::vector<std::string>());
    if (nLocs_ <= 0) return;

    // A failure to read the names is not reported: they stay blank.
    const std::int32_t width = MaxLocLen();
    locNames_.items = readNames(nLocs_, width, [&](char* block) {
        std::int32_t n = nLocs_;
        // The count goes in a copy because the library takes it through a pointer.
        api.getLocs(&handle_, &n, block, width);
    });
    // Zero-filled first; the getIntIds result is not checked, so a failed read leaves zeros.
    locIntIds_.items.assign(static_cast<std::size_t>(nLocs_), 0);
    std::int32_t n = nLocs_;
    api.getIntIds(&handle_, &n, locIntIds_.items.data());
    const std::int32_t descrWidth = MaxDescrLen();
    // Without a description width the array stays empty, not nLocs_ blank texts.
    if (descrWidth > 0)
        locDescriptions_.items = readNames(nLocs_, descrWidth, [&](char* block) {
            std::int32_t kind = kLocationKind;
            std::int32_t count = nLocs_;
            api.getDescriptions(&handle_, &kind, &count, block, descrWidth);
        });
}

void TVOPLTDataSet::LoadPars() {
    const ZevozuvApi& api = zevozuv();
    subName_ = "LoadPars";
    nPars_ = api.getNPars(&handle_);
    RaiseLastError(nPars_);
    if (nPars_ < 0) nPars_ = 0;
    parNames_ = StringArray(base_, std::vector<std::string>());
    parDescriptions_ = StringArray(base_, std::vector<std::string>());
    if (nPars_ <= 0) return;

    const std::int32_t width = MaxParLen();
    std::int32_t result = 0;
    parNames_.items = readNames(nPars_, width, [&](char* block) {
        std::int32_t n = nPars_;
        // Unlike location names, a failed parameter-name read is reported.
        result = api.getPars(&handle_, &n, block, width);
    });
    RaiseLastError(result);
    const std::int32_t descrWidth = MaxDescrLen();
    if (descrWidth > 0)
        parDescriptions_.items = readNames(nPars_, descrWidth, [&](char* block) {
            std::int32_t kind = kParameterKind;
            std::int32_t count = nPars_;
            api.getDescriptions(&handle_, &kind, &count, block, descrWidth);
        });
}

void TVOPLTDataSet::LoadTimes() {
    const ZevozuvApi& api = zevozuv();
    subName_ = "LoadTimes";
    // Called after the put operations too, so a count of 0 from the library must not be taken as
    // an error unless it sets an error code.
    nTimes_ = api.getNTimes(&handle_);
    RaiseLastError(nTimes_);
    if (nTimes_ < 0) nTimes_ = 0;
    julians_ = DoubleArray(base_, std::vector<double>());
    times_ = DoubleArray(base_, std::vector<double>());
    if (nTimes_ <= 0) return;

    // julians_ keeps the library's Julian days, while times_ holds them as unrounded date values.
    julians_.items.assign(static_cast<std::size_t>(nTimes_), 0.0);
    std::int32_t n = nTimes_;
    const std::int32_t result = api.getTimes(&handle_, &n, julians_.items.data());
    RaiseLastError(result);
    times_.items.reserve(julians_.items.size());
    for (double julian : julians_.items) times_.items.push_back(julianToDate(julian));
}

void TVOPLTDataSet::loadTimesWhenNeeded() {
    // nTimes_ 0 marks the times as stale. Put operations set it, and a file without steps reloads
    // them at every read.
    if (nTimes_ == 0) LoadTimes();
}

void TVOPLTDataSet::Close_() {
    // Closing twice raises "DataSet is closed".
    CheckOpen();
    std::int32_t handle = handle_;
    // Zeroed before close, so the destructor does not close the handle again.
    handle_ = 0;
    zevozuv().close(&handle);
}

FloatArray2 TVOPLTDataSet::GetNextFloats() {
    // Sized before CheckOpen, nPars_ by nLocs_ at base_, so the library can write one full time
    // step.
    FloatArray2 values({base_, base_}, {nPars_, nLocs_});
    CheckOpen();
    subName_ = "GetNextFloats";
    std::int32_t np = nPars_;
    std::int32_t nl = nLocs_;
    double julian = 0.0;
    const std::int32_t result =
        zevozuv().getNextFloats(&handle_, &np, &nl, &julian, values.values.data());
    RaiseLastError(result);
    // The step's time is stored rounded to the second, even when the read failed and errors are
    // off.
    lastTime_ = roundToSecond(julianToDate(julian));
    return values;
}

FloatArray3 TVOPLTDataSet::GetSelectionFloats(const IntArray& ParIndices,
                                              const IntArray& LocIndices,
                                              const IntArray& TimeIndices) {
    checkArray(ParIndices, base_);
    checkArray(LocIndices, base_);
    checkArray(TimeIndices, base_);
    // The arrays are checked against base_ first, so each dimension size is taken from a base_
    // array.
    FloatArray3 values({base_, base_, base_},
                       {ParIndices.upper() - base_ + 1, LocIndices.upper() - base_ + 1,
                        TimeIndices.upper() - base_ + 1});
    subName_ = "GetSelectionFloats";
    // The library counts from 1; the caller's arrays stay as they are.
    std::vector<std::int32_t> pars = libraryIndices(ParIndices, base_);
    std::vector<std::int32_t> locs = libraryIndices(LocIndices, base_);
    std::vector<std::int32_t> times = libraryIndices(TimeIndices, base_);
    std::int32_t np = ParIndices.count();
    std::int32_t nl = LocIndices.count();
    std::int32_t nt = TimeIndices.count();
    const std::int32_t result = zevozuv().getSelectionFloats(
        &handle_, &np, pars.data(), &nl, locs.data(), &nt, times.data(), values.values.data());
    RaiseLastError(result);
    return values;
}

// Julians, Times, NTimes and the time lookups all reload times that are stale before answering.
DoubleArray TVOPLTDataSet::Julians() {
    CheckOpen();
    loadTimesWhenNeeded();
    return julians_;
}

double TVOPLTDataSet::LastTime() const {
    CheckOpen();
    return lastTime_;
}

IntArray TVOPLTDataSet::LocIntIds() const {
    CheckOpen();
    return locIntIds_;
}

StringArray TVOPLTDataSet::LocNames() const {
    CheckOpen();
    return locNames_;
}

StringArray TVOPLTDataSet::LocDescriptions() const {
    CheckOpen();
    return locDescriptions_;
}

// Shared by both Put*Descriptions: count must equal nLocs_ or nPars_, and kind selects which the
// library stores.
void TVOPLTDataSet::putDescriptions(std::int32_t kind, const StringArray& descriptions,
                                    std::int32_t count, const char* countName,
                                    StringArray& target) {
    checkArray(descriptions, base_);
    if (descriptions.count() != count)
        raiseArgumentError(std::string("Illegal argument, Array should contain ") + countName +
                           " elements");
    // Stored before the library call, whose result is not checked, so the data set shows the new
    // descriptions even if the write fails.
    target = descriptions;
    // Descriptions of both kinds go in slots of the description width, so
    // that nothing beyond what a description can hold is cut off.
    const std::int32_t width = MaxDescrLen();
    // A non-positive width gives an empty block, and the library is still called.
    const std::string block = buildNameBlock(descriptions.items, width);
    std::int32_t n = count;
    zevozuv().addDescriptions(&handle_, &kind, &n, block.data(), width);
}

void TVOPLTDataSet::PutLocDescriptions(const StringArray& descriptions) {
    putDescriptions(kLocationKind, descriptions, nLocs_, "NLocs", locDescriptions_);
}

void TVOPLTDataSet::PutParDescriptions(const StringArray& descriptions) {
    putDescriptions(kParameterKind, descriptions, nPars_, "NPars", parDescriptions_);
}

std::int32_t TVOPLTDataSet::NLocs() const {
    CheckOpen();
    return nLocs_;
}

std::int32_t TVOPLTDataSet::NPars() const {
    CheckOpen();
    return nPars_;
}

std::int32_t TVOPLTDataSet::NTimes() {
    CheckOpen();
    loadTimesWhenNeeded();
    return nTimes_;
}

// No CheckOpen, so these still answer after Close_.
IntArray TVOPLTDataSet::LocIndices() const { return indexArray(nLocs_); }
IntArray TVOPLTDataSet::ParIndices() const { return indexArray(nPars_); }

IntArray TVOPLTDataSet::ParIntIds() const {
    CheckOpen();
    return parIntIds_;
}

StringArray TVOPLTDataSet::ParNames() const {
    CheckOpen();
    return parNames_;
}

StringArray TVOPLTDataSet::ParDescriptions() const {
    CheckOpen();
    return parDescriptions_;
}

void TVOPLTDataSet::checkValues2(const FloatArray2& Values) const {
    if (noElements(Values)) raiseArgumentError("Illegal argument, values() contains no elements");
    // Each dimension of Values must start at base_.
    if (!lowerBoundsAre(Values, base_))
        raiseArgumentError("Illegal argument, " + std::to_string(base_) + " based arrays expected");
    // The first dimension must match the parameter count and the second the location count.
    if (!Values.consistent() || Values.count[0] != nPars_ || Values.count[1] != nLocs_)
        raiseArgumentError(
            base_ == 1
                ? "Illegal argument, Dimension of the array has to be (NPars, NLocs)"
                : "Illegal argument, Dimension of the array has to be (NPars -1, NLocs - 1)");
}

void TVOPLTDataSet::PutFloats(const FloatArray2& Values, double aTime) {
    CheckOpen();
    checkValues2(Values);
    // Rounded to the nearest second as a Julian day, the same form definePeriod uses.
    double julian = roundedJulian(aTime);
    std::int32_t np = nPars_;
    std::int32_t nl = nLocs_;
    // The library only reads the values.
    zevozuv().putFloats(&handle_, &julian, &np, &nl, const_cast<float*>(Values.values.data()));
    // Marks times as stale, so the next read includes the new step.
    nTimes_ = 0;
}

void TVOPLTDataSet::PutAllFloats(const FloatArray3& Values, const DoubleArray& Times) {
    CheckOpen();
    // The time count sets the required third dimension of Values.
    const std::int32_t nt = Times.count();
    if (noElements(Values)) raiseArgumentError("Illegal argument, values() contains no elements");
    if (!lowerBoundsAre(Values, base_))
        raiseArgumentError("Illegal argument, " + std::to_string(base_) + " based arrays expected");
    if (!Values.consistent() || Values.count[0] != nPars_ || Values.count[1] != nLocs_ ||
        Values.count[2] != nt)
        raiseArgumentError(
            base_ == 1
                ? "Illegal argument, Dimension of the array has to be (NTimes, NLocs , NPars)"
                : "Illegal argument, Dimension of the array has to be (NTimes - 1, NLocs - 1, "
                  "NPars -1)");
    // The times must line up with the blocks before anything is written.
    checkArray(Times, base_);
    // Set after the checks, since the checks raise argument errors and not library errors.
    subName_ = "PutAllFloats";
    // Each time step is one block of nPars_ by nLocs_ floats: with 3 parameters and 4 locations,
    // step i starts at float 12 * i.
    const std::size_t blockSize =
        static_cast<std::size_t>(nPars_) * static_cast<std::size_t>(nLocs_);
    const ZevozuvApi& api = zevozuv();
    for (std::int32_t i = 0; i < nt; ++i) {
        // Times is read by index value, so step i pairs with block i.
        double julian = roundedJulian(Times.at(base_ + i));
        std::int32_t np = nPars_;
        std::int32_t nl = nLocs_;
        api.putFloats(
            &handle_, &julian, &np, &nl,
            const_cast<float*>(Values.values.data() + static_cast<std::size_t>(i) * blockSize));
    }
    // One stale mark after all steps, not after each one.
    nTimes_ = 0;
}

void TVOPLTDataSet::PutNextFloats(const FloatArray2& Values) {
    CheckOpen();
    checkValues2(Values);
    std::int32_t np = nPars_;
    std::int32_t nl = nLocs_;
    // Writes one step without a time argument.
    zevozuv().putNextFloats(&handle_, &np, &nl, const_cast<float*>(Values.values.data()));
}

IntArray TVOPLTDataSet::SelectionLocIntIds(const IntArray& Indices) const {
    CheckOpen();
    // Unlike the to* lookups, the Selection* forms raise on a closed data set.
    return lookup(Indices, locIntIds_);
}

StringArray TVOPLTDataSet::SelectionLocNames(const IntArray& Indices) const {
    CheckOpen();
    return lookup(Indices, locNames_);
}

IntArray TVOPLTDataSet::SelectionParIntIds(const IntArray& Indices) const {
    CheckOpen();
    return lookup(Indices, parIntIds_);
}

StringArray TVOPLTDataSet::SelectionParNames(const IntArray& Indices) const {
    CheckOpen();
    return lookup(Indices, parNames_);
}

DoubleArray TVOPLTDataSet::SelectionTimes(const IntArray& Indices) {
    CheckOpen();
    loadTimesWhenNeeded();
    return lookup(Indices, times_);
}

// NTimes raises when closed and reloads stale times first.
IntArray TVOPLTDataSet::TimeIndices() { return indexArray(NTimes()); }

DoubleArray TVOPLTDataSet::Times() {
    CheckOpen();
    loadTimesWhenNeeded();
    return times_;
}

IntArray TVOPLTDataSet::toLocIndices(const StringArray& Names) const {
    // Names match without regard to case; an absent name gives -1.
    return searchIndices(Names, locNames_, [](const std::string& a, const std::string& b) {
        return sameNameIgnoringCase(a, b);
    });
}

IntArray TVOPLTDataSet::toParIndices(const StringArray& Names) const {
    return searchIndices(Names, parNames_, [](const std::string& a, const std::string& b) {
        return sameNameIgnoringCase(a, b);
    });
}

IntArray TVOPLTDataSet::toLocIndicesFromIntIds(const IntArray& IntIds) const {
    // Ids must match exactly.
    return searchIndices(IntIds, locIntIds_, [](std::int32_t a, std::int32_t b) { return a == b; });
}

IntArray TVOPLTDataSet::toParIndicesFromIntIds(const IntArray& IntIds) const {
    return searchIndices(IntIds, parIntIds_, [](std::int32_t a, std::int32_t b) { return a == b; });
}

IntArray TVOPLTDataSet::toLocIntIds(const IntArray& Indices) const {
    // No CheckOpen: the to* lookups read the cached arrays, so they still answer after Close_.
    return lookup(Indices, locIntIds_);
}
IntArray TVOPLTDataSet::toParIntIds(const IntArray& Indices) const {
    return lookup(Indices, parIntIds_);
}
StringArray TVOPLTDataSet::toLocNames(const IntArray& Indices) const {
    return lookup(Indices, locNames_);
}
StringArray TVOPLTDataSet::toLocDescriptions(const IntArray& Indices) const {
    return lookup(Indices, locDescriptions_);
}
StringArray TVOPLTDataSet::toParNames(const IntArray& Indices) const {
    return lookup(Indices, parNames_);
}
StringArray TVOPLTDataSet::toParDescriptions(const IntArray& Indices) const {
    return lookup(Indices, parDescriptions_);
}

IntArray TVOPLTDataSet::toTimeIndices(const DoubleArray& theTimes) {
    loadTimesWhenNeeded();
    // The times_ values are unrounded, so the tolerance absorbs small drift. A wanted time 0.2 s
    // after a step matches it, and one 0.3 s after does not.
    return searchIndices(theTimes, times_, [](double wanted, double step) {
        return std::fabs(wanted - step) <= kTimeTolerance;
    });
}

DoubleArray TVOPLTDataSet::toTimes(const IntArray& Indices) {
    loadTimesWhenNeeded();
    return lookup(Indices, times_);
}

std::string TVOPLTDataSet::GetHeaderLine(std::int32_t line) {
    // Every header line reports errors under "RunID".
    subName_ = "RunID";
    // Filled with blanks, so anything the library leaves unwritten trims away.
    std::string buffer(1000, ' ');
    std::int32_t number = line;
    const std::int32_t result = zevozuv().getHeaderLine(&handle_, &number, buffer.data());
    RaiseLastError(result);
    return bufferText(buffer.data(), buffer.size());
}

std::string TVOPLTDataSet::RunID1() { return GetHeaderLine(1); }
std::string TVOPLTDataSet::RunID2() { return GetHeaderLine(2); }
std::string TVOPLTDataSet::RunID3() { return GetHeaderLine(3); }
std::string TVOPLTDataSet::RunID4() { return GetHeaderLine(4); }

}  // namespace kyd::plt
