// The reader library's C entry points. Each one checks its arguments, opens the file, does
// its work and reports through the error code; nothing escapes as an exception.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/tarvokyd/ResultFile.h"
#include "platform/tarvokyd/Selection.h"
#include "platform/tarvokyd/tarvokyd.h"
#include "platform/zevozuv/NameBlock.h"
#include "platform/zevozuv/PltError.h"

using zevozuv::interfaceError;
using zevozuv::PltError;

namespace {

// Bytes of each name or unit slot in a caller's name block.
constexpr size_t kNameField = 21;
// Longest accepted text; strnlen never scans beyond one byte more.
constexpr size_t kMaxTextLength = 8192;
constexpr int32_t kMaxTimeDefinitions = 4096;
// Used only when missing is NULL, and then fillMissing writes nothing.
constexpr float kNoMissingValue = 0.0f;

// With a NULL error pointer the code is dropped.
void setError(int32_t* error, int32_t code) {
    if (error != nullptr) *error = code;
}

// Runs `work`; a failure becomes the error code, after `onFailure` has had its say.
template <class Work, class Failure>
void guarded(int32_t* error, Work&& work, Failure&& onFailure) {
    // A PltError keeps its own code; every other exception, out of memory included, becomes 99.
    // onFailure runs only on failure, and its own exceptions are swallowed so that the error code
    // is still written. The code is written last, so success always leaves 0.
    int32_t code = zevozuv::kOk;
    try {
        work();
    } catch (const PltError& e) {
        code = e.code();
    } catch (const std::bad_alloc&) {
        code = zevozuv::kOtherError;
    } catch (...) {
        code = zevozuv::kOtherError;
    }
    if (code != zevozuv::kOk) {
        try {
            onFailure();
        } catch (...) {
        }
    }
    setError(error, code);
}

template <class Work>
void guarded(int32_t* error, Work&& work) {
    guarded(error, std::forward<Work>(work), [] {});
}

// A NUL-terminated text without its trailing blanks.
std::string textOf(const char* text, const char* what) {
    if (text == nullptr) throw interfaceError(std::string("No ") + what + " given");
    const size_t length = strnlen(text, kMaxTextLength + 1);
    if (length > kMaxTextLength) throw interfaceError(std::string(what) + " without end");
    std::string result(text, length);
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

// A blank file name is reported as a missing file (10), not as an interface error.
std::string fileNameOf(const char* file) {
    std::string name = textOf(file, "file name");
    if (name.empty()) throw PltError(zevozuv::kNotExist, "File does not exist: (no name)");
    return name;
}

// Turns a NULL or negative count into error 22; 0 is accepted.
int32_t countArgument(const int32_t* value, const char* what) {
    if (value == nullptr) throw interfaceError(std::string("No ") + what + " given");
    if (*value < 0) throw interfaceError(std::string("Negative ") + what);
    return *value;
}

// A NULL block is skipped, so callers may leave out names or units.
void putField(char* block, size_t index, const std::string& text) {
    if (block != nullptr) {
        zevozuv::putSlot(block, static_cast<int32_t>(kNameField), static_cast<int32_t>(index),
                         text);
    }
}

// Returns the 0-based list positions of matching names in list order and stops once capacity are
// found; capacity 0 gives none.
std::vector<size_t> matching(const std::vector<std::string>& names, const std::string& pattern,
                             int32_t capacity) {
    std::vector<size_t> chosen;
    for (size_t i = 0; i < names.size() && chosen.size() < static_cast<size_t>(capacity); ++i) {
        if (tarvokyd::matchesPattern(names[i], pattern)) chosen.push_back(i);
    }
    return chosen;
}

}  // namespace

extern "C" {

void GETDIM(const char* file, int32_t*, const char* dimName, int32_t*, int32_t*, int32_t*,
            int32_t* dims, int32_t* error, int16_t*) {
    guarded(
        error,
        [&] {
            if (dims == nullptr) throw interfaceError("No dimension list given");
            // Zeroed before any check, so every element not set below stays 0.
            std::fill_n(dims, 5, 0);
            std::string dim = textOf(dimName, "dimension name");
            // Lowercased so that "TIM" or "Loc" are accepted.
            for (char& c : dim) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (dim != "tim" && dim != "loc" && dim != "par") {
                throw interfaceError("Unknown dimension " + dim + " (tim, loc, par)");
            }
            // The file is opened only after the dimension name is checked, so an unknown name is
            // error 22 even for a file that cannot be opened.
            const tarvokyd::ResultFile result(fileNameOf(file));
            dims[0] = 1;
            dims[1] = dim == "tim"   ? result.timeCount()
                      : dim == "loc" ? result.locationCount()
                                     : result.parameterCount();
        },
        [&] {
            // Resets dims in case the first two were already written before a later failure.
            if (dims != nullptr) std::fill_n(dims, 5, 0);
        });
}

void GETTME(const char* file, int32_t*, const double* timeDef, int32_t* nDefs, int32_t*, int32_t*,
            int32_t* capacity, double* times, double* timeTypes, int32_t* count, int32_t* error,
            int16_t*) {
    // Set before guarded so that any failure leaves count at 0.
    if (count != nullptr) *count = 0;
    guarded(error, [&] {
        if (timeDef == nullptr) throw interfaceError("No time definition given");
        const int32_t definitions = countArgument(nDefs, "number of time definitions");
        if (definitions < 1 || definitions > kMaxTimeDefinitions) {
            throw interfaceError("Number of time definitions out of range");
        }
        // A capacity of 0 returns no times and needs no array.
        const int32_t room = countArgument(capacity, "capacity");
        if (room > 0 && times == nullptr) throw interfaceError("No time array given");
        const tarvokyd::ResultFile result(fileNameOf(file));
        // The shared pointer keeps the time list alive while `all` refers to it.
        const auto fileTimes = result.times();
        const std::vector<double>& all = *fileTimes;
        int32_t n = 0;
        // Each file time is taken at most once, in file order, and the loop stops when the room is
        // full.
        for (size_t i = 0; i < all.size() && n < room; ++i) {
            for (int32_t d = 0; d < definitions; ++d) {
                const double from = timeDef[2 * d], to = timeDef[2 * d + 1];
                // min and max accept a pair given as (to, from); both ends are included.
                if (all[i] >= std::min(from, to) && all[i] <= std::max(from, to)) {
                    times[n] = all[i];
                    if (timeTypes != nullptr) timeTypes[n] = 0;
                    ++n;
                    // Stops at the first matching pair, so overlapping pairs do not return a time
                    // twice.
                    break;
                }
            }
        }
        if (count != nullptr) *count = n;
    });
}

void GETLOC(const char* file, int32_t*, const char* pattern, int32_t*, int32_t*, int32_t*,
            int32_t* capacity, char* names, int32_t* types, int32_t* ids, int32_t* count,
            int32_t* error, int16_t*) {
    if (count != nullptr) *count = 0;
    guarded(error, [&] {
        const std::string like = textOf(pattern, "pattern");
        const int32_t room = countArgument(capacity, "capacity");
        const tarvokyd::ResultFile result(fileNameOf(file));
        if (result.isMap()) {
            // Segments are named by their number: made one at a time, only until the
            // room is full, whatever count the file claims.
            int32_t k = 0;
            for (int32_t i = 1; i <= result.locationCount() && k < room; ++i) {
                const std::string name = tarvokyd::segmentName(i);
                if (!tarvokyd::matchesPattern(name, like)) continue;
                putField(names, static_cast<size_t>(k), name);
                if (types != nullptr) types[k] = 0;
                if (ids != nullptr) ids[k] = i;
                ++k;
            }
            if (count != nullptr) *count = k;
            return;
        }
        // Identifiers are taken from the same positions as the chosen names.
        const std::vector<std::string> all = result.locationNames();
        const std::vector<int32_t> allIds = result.locationIds();
        const std::vector<size_t> chosen = matching(all, like, room);
        for (size_t k = 0; k < chosen.size(); ++k) {
            putField(names, k, all[chosen[k]]);
            if (types != nullptr) types[k] = 0;
            if (ids != nullptr) ids[k] = allIds[chosen[k]];
        }
        if (count != nullptr) *count = static_cast<int32_t>(chosen.size());
    });
}

void GETPAR(const char* file, int32_t*, const char* pattern, int32_t*, int32_t*, int32_t*,
            int32_t* capacity, int32_t*, char* names, char* units, int32_t* types, int32_t* ids,
            int32_t* count, int32_t* error, int16_t*) {
    if (count != nullptr) *count = 0;
    guarded(error, [&] {
        const std::string like = textOf(pattern, "pattern");
        const int32_t room = countArgument(capacity, "capacity");
        const tarvokyd::ResultFile result(fileNameOf(file));
        const std::vector<std::string> all = result.parameterNames();
        const std::vector<size_t> chosen = matching(all, like, room);
        for (size_t k = 0; k < chosen.size(); ++k) {
            putField(names, k, all[chosen[k]]);
            putField(units, k, tarvokyd::unitOfName(all[chosen[k]]));
            if (types != nullptr) types[k] = 0;
            // A parameter's identifier is its 1-based position in the file.
            if (ids != nullptr) ids[k] = static_cast<int32_t>(chosen[k] + 1);
        }
        if (count != nullptr) *count = static_cast<int32_t>(chosen.size());
    });
}

void GETMAT(const char* file, int32_t*, int32_t* parId, const int32_t* locSel,
            const double* timeSel, float* missing, int32_t*, int32_t* nValues, float* values,
            int32_t* error, int16_t*) {
    // Worked out before any check, so fillMissing can also run on a failure while nValues is NULL
    // or negative; it then fills nothing.
    const int64_t room = nValues != nullptr && *nValues > 0 ? *nValues : 0;
    const float missingValue = missing != nullptr ? *missing : kNoMissingValue;
    auto fillMissing = [&] {
        if (values != nullptr && missing != nullptr) std::fill_n(values, room, missingValue);
    };
    guarded(
        error,
        [&] {
            if (missing == nullptr) throw interfaceError("No missing value given");
            const int32_t n = countArgument(nValues, "number of values");
            if (n > 0 && values == nullptr) throw interfaceError("No value array given");
            // Filled first so that unmatched identifiers and times, and dimensions 1 and 2, keep
            // the missing value.
            fillMissing();
            if (parId == nullptr || locSel == nullptr || timeSel == nullptr) {
                throw interfaceError("No parameter or selection given");
            }
            int64_t locCounts[3];
            int64_t total = 1;
            // Once the product is above int32 it saturates at INT64_MAX and the loop stops, so the
            // multiplication never overflows. Example: locSel (1, 10, 3) and (0, 0, 0) twice gives
            // counts 4, 1, 1; a timeSel of 0 to 1 step 0.25 gives 5 times, so nValues must be 20.
            for (int d = 0; d < 3; ++d) {
                locCounts[d] =
                    tarvokyd::locationCount(locSel[3 * d], locSel[3 * d + 1], locSel[3 * d + 2]);
                total = locCounts[d] > INT32_MAX ? INT64_MAX : total * locCounts[d];
                if (total > INT32_MAX) break;
            }
            const int64_t nTimes = tarvokyd::timeCount(timeSel[0], timeSel[1], timeSel[2]);
            if (total <= INT32_MAX) total = nTimes > INT32_MAX ? INT64_MAX : total * nTimes;
            if (total != n) {
                throw interfaceError("Number of values " + std::to_string(n) +
                                     " differs from the selection's");
            }

            const tarvokyd::ResultFile result(fileNameOf(file));
            // Identifiers are the 1-based positions checked against the file's parameter count.
            if (*parId < 1 || *parId > result.parameterCount()) {
                throw interfaceError("No parameter with identifier " + std::to_string(*parId));
            }

            // Dimension 0: each selected identifier's list position, or none.
            const std::vector<int32_t> ids = result.locationIds();
            // locSlot maps each selected element to its index in locRead, or -1; slotOfPosition
            // makes a location selected twice be read once. Example: ids 5, 7, 9 with selection 9
            // to 5 step -2 gives positions 2, 1, 0, read in that order.
            const tarvokyd::IdIndex idIndex(ids);
            std::vector<int32_t> locSlot(static_cast<size_t>(locCounts[0]), -1);
            std::vector<int32_t> locRead;  // 1-based positions to read, each once
            std::vector<int32_t> slotOfPosition(ids.size(), -1);
            for (int64_t k = 0; k < locCounts[0]; ++k) {
                // Computed in int64 because first + k * step may leave int32; find then rejects
                // it.
                const int64_t id = static_cast<int64_t>(locSel[0]) + k * locSel[2];
                if (auto position = idIndex.find(id)) {
                    int32_t& slot = slotOfPosition[static_cast<size_t>(*position)];
                    if (slot < 0) {
                        slot = static_cast<int32_t>(locRead.size());
                        locRead.push_back(*position + 1);
                    }
                    locSlot[static_cast<size_t>(k)] = slot;
                }
            }

            // Time: each selected time's record, or none.
            const auto fileTimes = result.times();
            const std::vector<double>& julians = *fileTimes;
            const tarvokyd::TimeIndex timeIndex(julians);
            // Uses the requested step, so neighbouring selection times cannot match the same
            // record unless the file holds duplicates.
            const double tolerance = tarvokyd::timeTolerance(timeSel[2]);
            std::vector<int32_t> timeSlot(static_cast<size_t>(nTimes), -1);
            std::vector<int32_t> timeRead;
            std::vector<int32_t> slotOfRecord(julians.size(), -1);
            // As for locations: timeSlot maps each selected time to its index in timeRead, and
            // each record is read once.
            for (int64_t k = 0; k < nTimes; ++k) {
                const double julian = tarvokyd::timeOfSelection(timeSel[0], k, timeSel[2]);
                if (auto record = timeIndex.find(julian, tolerance)) {
                    int32_t& slot = slotOfRecord[static_cast<size_t>(*record)];
                    if (slot < 0) {
                        slot = static_cast<int32_t>(timeRead.size());
                        timeRead.push_back(*record + 1);
                    }
                    timeSlot[static_cast<size_t>(k)] = slot;
                }
            }

            // Laid out as readValues fills it: location slot fastest, time slot slowest.
            std::vector<float> read(locRead.size() * timeRead.size());
            result.readValues(*parId, locRead, timeRead, read.data());
            const size_t nl = locRead.size();
            // Each time's block holds all three dimensions, but only the first element of
            // dimensions 1 and 2 is written here.
            const int64_t perTime = locCounts[0] * locCounts[1] * locCounts[2];
            for (int64_t t = 0; t < nTimes; ++t) {
                const int32_t ts = timeSlot[static_cast<size_t>(t)];
                if (ts < 0) continue;
                // Times with no record were skipped above and keep the missing value; so do
                // identifiers with no location.
                float* row = values + t * perTime;  // dimensions 1 and 2 at index 0
                for (int64_t l = 0; l < locCounts[0]; ++l) {
                    const int32_t ls = locSlot[static_cast<size_t>(l)];
                    if (ls >= 0)
                        row[l] = read[static_cast<size_t>(ls) + nl * static_cast<size_t>(ts)];
                }
            }
        },
        fillMissing);
}

}  // extern "C"
