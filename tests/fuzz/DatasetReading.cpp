// Reading a data file through the dataset access class, as the main window does.
#include "DatasetReading.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "FuzzSupport.h"
#include "platform/runtime/DateFormat.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/PltLibrary.h"

namespace kyd::fuzz {

namespace {

using dataset::DoubleList;
using dataset::IntList;
using dataset::StringList;
using dataset::ValueArray;

// A selection larger than this is cut: the harness looks for faults, not for memory limits.
constexpr size_t kMaxSelected = 64;

template <class T>
plt::BasedArray<T> firstItems(const plt::BasedArray<T>& list, size_t n) {
    std::vector<T> items(list.items.begin(),
                         list.items.begin() + static_cast<std::ptrdiff_t>(std::min(n, list.items.size())));
    return plt::BasedArray<T>(1, std::move(items));
}

IntList positions(size_t n) {
    IntList list(1, std::vector<std::int32_t>{});
    for (size_t i = 1; i <= n; ++i) list.items.push_back(static_cast<std::int32_t>(i));
    return list;
}

}  // namespace

void prepareDatasetReading() {
    installQuietMessages();
    if (!plt::InitLibrary(KYD_BIN_DIR, "")) {
        std::fprintf(stderr, "kyd fuzz: cannot load the history/map library from %s\n",
                     KYD_BIN_DIR);
        std::abort();
    }
}

void readThroughDataset(dataset::clsKyd& kyd, const std::string& file, bool withConditions) {
    kyd.ClearLastError();
    std::string info;
    kyd.funGetInfo(file, info);

    StringList parNames, locNames;
    IntList parCodes, locCodes;
    DoubleList dates;
    bool equidistant = false;
    if (kyd.funGetPar(file, parNames, parCodes, false) != 0) return;
    if (kyd.funGetLoc(file, locNames, locCodes, false) != 0) return;
    if (kyd.funGetTim(file, dates, equidistant, true) != 0) return;

    const StringList par = firstItems(parNames, kMaxSelected);
    const StringList loc = firstItems(locNames, kMaxSelected);
    const DoubleList times = firstItems(dates, kMaxSelected);
    StringList labels(1, std::vector<std::string>{});
    DoubleList julians(1, std::vector<double>{});
    for (double date : times.items) {
        labels.items.push_back(platform::runtime::formatDate(date, "yyyy-mm-dd hh:mm:ss"));
        julians.items.push_back(plt::dateToJulian(date));
    }
    const IntList parIdx = positions(par.items.size());
    const IntList locIdx = positions(loc.items.size());
    const IntList timIdx = positions(times.items.size());

    // Everything, as the first file of a gathering reads it; or with conditions, as a later
    // file whose rows are a part of the selection.
    ValueArray values;
    const std::int32_t lastFile = withConditions ? 1 : 0;
    kyd.funGetVal(file, par, parIdx, loc, locIdx, labels, julians, timIdx, values, 0, lastFile,
                  !withConditions, !withConditions, !withConditions);
}

}  // namespace kyd::fuzz
