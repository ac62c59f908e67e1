// Fuzzing the readers and writers of date texts and number texts: the run-time's date parsing
// (every order), number reading and the date and number patterns (which come from settings
// files), and the table database's date literals and ISO date texts. Checked beyond memory
// safety: a date literal's storage number survives the ISO text the SQLite files keep dates as,
// and an ISO text written from any number reads back to the same text.
//
// Input: eight bytes read as a number (the date value or number formatted), then the text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/runtime/Runtime.h"
#include "platform/tabledb/DateCodec.h"

namespace {

namespace rt = kyd::platform::runtime;
namespace dates = kyd::platform::tabledb::dates;

[[noreturn]] void broken(const char* what, const std::string& text, const std::string& got) {
    std::fprintf(stderr, "date texts: %s\n  from: \"%s\"\n  got:  \"%s\"\n", what, text.c_str(),
                 got.c_str());
    std::abort();
}

void runtimeTexts(double number, const std::string& text) {
    for (rt::DateOrder order :
         {rt::DateOrder::DayMonthYear, rt::DateOrder::MonthDayYear, rt::DateOrder::YearMonthDay}) {
        if (const auto date = rt::parseDate(text, order)) {
            (void)rt::formatDate(*date, "yyyy-mm-dd hh:mm:ss");
            (void)rt::splitDate(*date);
        }
    }
    (void)rt::isDate(text);
    (void)rt::dateOrderOf(text);
    (void)rt::datePatternFromStrftime(text);
    (void)rt::monthFromWord(text);
    const double read = rt::val(text);
    for (double value : {number, read}) {
        (void)rt::formatDate(value, text);
        (void)rt::formatNumber(value, text);
        (void)rt::splitDate(value);
        (void)rt::weekDay(value);
        (void)rt::fromLinearDays(rt::toLinearDays(value));
    }
}

void storedDates(double number, const std::string& text) {
    if (const auto storage = dates::parseDateText(text)) {
        (void)dates::formatDateValue(dates::fromStorage(*storage));
        if (const auto iso = dates::isoTextFromStorage(*storage)) {
            const auto back = dates::storageFromIsoText(*iso);
            if (!back || *back != *storage)
                broken("a date literal does not survive its ISO text", text, *iso);
        }
    }
    (void)dates::storageFromIsoText(text);
    (void)dates::formatDateValue(number);
    (void)dates::toStorage(number);
    (void)dates::fromStorage(number);
    if (const auto iso = dates::isoTextFromStorage(number)) {
        const auto back = dates::storageFromIsoText(*iso);
        if (!back) broken("an ISO text written does not read", std::to_string(number), *iso);
        const auto again = dates::isoTextFromStorage(*back);
        if (!again || *again != *iso)
            broken("an ISO text written does not read back the same", *iso, again.value_or("-"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kyd::fuzz::InputHeader header(data, size);
    uint64_t bits = header.u32();
    bits |= static_cast<uint64_t>(header.u32()) << 32;
    double number;
    std::memcpy(&number, &bits, sizeof number);
    const std::string text(header.rest());
    runtimeTexts(number, text);
    storedDates(number, text);
    return 0;
}
