// Writing history and map files through the history/map binding.
#include "viewer/dataset/PltWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/runtime/DateParse.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/PltNames.h"
#include "viewer/dataset/ReplacementFile.h"
#include "viewer/dataset/ValueBlocks.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"
#include "viewer/plt/TvoError.h"

namespace kyd::dataset {

namespace {

// This is the width that fitLine and fitNames cut to, in code-page bytes.
constexpr std::size_t kRunIdWidth = 40;  // characters of a run identification line
constexpr std::size_t kNameWidth = 20;   // characters of a parameter or location name

// The clock unit (seconds) the library gives a file defined from start to end.
std::int64_t clockUnit(double start, double end) {
    // A reversed range is treated as one year from start, so the unit is still chosen from a
    // positive span.
    if (end < start) end = start + 365.0;
    const double seconds = (end - start) * 86400.0;
    // The finest of second, minute and hour whose count over the span fits an int32 is chosen. A
    // span of 100 years is about 3.16e9 seconds, which is too many, so 60 is returned; days are
    // the fallback.
    for (std::int64_t unit : {1, 60, 3600})
        if (seconds / static_cast<double>(unit) <= std::numeric_limits<std::int32_t>::max())
            return unit;
    return 86400;
}

// The library's last error, when there is one: its text goes to strLastError
// when that is empty.
KydError libraryError(std::string& strLastError) {
    // A message already in strLastError is kept; the code is returned either way, and 0 means no
    // error.
    const std::int32_t code = plt::LastErrorCode();
    if (code != 0 && strLastError.empty()) strLastError = plt::LastErrorMessage();
    return static_cast<KydError>(code);
}

}  // namespace

// Lines end at CR, LF or CRLF and at the end of the text; at most three are read, each trimmed,
// and missing ones are empty. "A\n" gives {"A", "", ""}.
std::vector<std::string> runIdentification(const std::string& strInfo) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i <= strInfo.size() && lines.size() < 3; ++i) {
        if (i == strInfo.size() || strInfo[i] == '\r' || strInfo[i] == '\n') {
            lines.push_back(base::trim(line));
            line.clear();
            if (i + 1 < strInfo.size() && strInfo[i] == '\r' && strInfo[i + 1] == '\n') ++i;
        } else {
            line += strInfo[i];
        }
    }
    lines.resize(3);
    return lines;
}

// "T0:" is dropped ignoring case, and everything from the first '(' is cut, so a trailing
// bracketed note does not reach the parser. A text that ends up empty gives no date.
std::optional<double> timestampDate(const std::string& strTimestamp) {
    std::string text = base::trim(strTimestamp);
    if (text.size() >= 3 && base::iequals(text.substr(0, 3), "T0:")) text.erase(0, 3);
    if (const std::size_t unit = text.find('('); unit != std::string::npos) text.erase(unit);
    text = base::trim(text);
    if (text.empty()) return std::nullopt;
    return platform::runtime::parseDate(text, platform::runtime::DateOrder::YearMonthDay);
}

KydError writePltFile(bool map, const std::string& file, const std::string& strInfo,
                      const ExportSelection& data, const std::string& strTimestamp,
                      std::string& strLastError, std::vector<std::string>& renamed) {
    renamed.clear();
    // A single base is handed to the library for names, locations and the value block, so all
    // three lists must start at the same bound.
    if (data.strPar.lower != data.strLoc.lower || data.strPar.lower != data.strTim.lower)
        return kydLowerBoundMismatch;
    // Messages name the target, never the temporary file it is written as.
    std::string temporaryName;
    // Declared before the try, its destructor runs on every exit, including after the catch
    // handlers have set the message, so no text leaves with the temporary path in it.
    struct NameTheTarget {
        std::string& text;
        const std::string& temporary;
        const std::string& target;
        ~NameTheTarget() { text = withTargetName(text, temporary, target); }
    } nameTheTarget{strLastError, temporaryName, file};
    try {
        if (const StreamedValues* streamed = StreamedValues::of(data.sngValue))
            data.checkShape(streamed->source());
        else
            data.checkShape();
        const std::int32_t nPar = data.nPar();
        const std::int32_t nLoc = data.nLoc();
        const std::int32_t nTim = data.nTim();
        // This exception leaves through the handler below as kydWriteError.
        if (nTim < 1) throw std::runtime_error("No time step to write");
        std::vector<double> dates;
        for (std::int32_t t = 0; t < nTim; ++t) dates.push_back(data.timeDate(t));
        double dStart = dates.front();
        const double dEnd = dates.back();
        // A T0 before every time step becomes the file's time reference, unless it
        // would make the file's clock unit coarser.
        const double earliest = *std::min_element(dates.begin(), dates.end());
        // Example: steps spanning 60 years use 1 s as the unit, and a T0 ten years earlier would
        // make 70 years and a unit of 60 s, so the first step stays the reference.
        if (const auto t0 = timestampDate(strTimestamp);
            t0 && *t0 <= earliest && clockUnit(*t0, dEnd) == clockUnit(dStart, dEnd))
            dStart = *t0;
        std::vector<std::string> runId = runIdentification(strInfo);
        for (std::string& line : runId) line = fitLine(line, kRunIdWidth);
        const std::int32_t base = data.strPar.lower;
        const FittedNames parNames = fitNames(data.strPar.items, kNameWidth);
        const FittedNames locNames = fitNames(data.strLoc.items, kNameWidth);
        const StringList strPar(base, parNames.names);
        const StringList strLoc(base, locNames.names);
        renamed.insert(renamed.end(), parNames.changes.begin(), parNames.changes.end());
        // Map files are created from nLoc alone and hold no location names, so changes to those
        // names are not reported.
        if (!map) renamed.insert(renamed.end(), locNames.changes.begin(), locNames.changes.end());

        // The library writes to the temporary path; the target is only replaced by commit below,
        // after the last value and the close.
        ReplacementFile target(file);
        const std::string temporary = target.path().string();
        temporaryName = temporary;
        std::shared_ptr<plt::TVOPLTDataSet> dataSet =
            map ? plt::CreateMapFile(temporary, strPar, nLoc, dStart, dEnd, runId[0], runId[1],
                                     runId[2], base)
                : plt::CreateHisFile(temporary, strPar, data.lngIndexFileLoc, strLoc, dStart, dEnd,
                                     runId[0], runId[1], runId[2], base);
        // The library's code is checked before the null test, so its own error is returned rather
        // than the generic message.
        if (const KydError code = libraryError(strLastError); code != 0) {
            if (dataSet) dataSet->Close_();
            return code;
        }
        if (!dataSet) throw std::runtime_error("Cannot create '" + file + "'");

        // The values a slab of time steps at a time, from the array or from
        // the source bound to it; one block [parameter, location] per step.
        const StreamedValues* streamed = StreamedValues::of(data.sngValue);
        std::optional<ArrayBlocks> arrayBlocks;
        if (!streamed) arrayBlocks.emplace(data.sngValue);
        ValueBlocks& source = streamed ? streamed->source() : *arrayBlocks;
        ExportProgress* progress = streamed ? streamed->progress() : nullptr;
        const std::size_t record = static_cast<std::size_t>(nPar) * static_cast<std::size_t>(nLoc);
        // The number of time steps read at once is the value budget divided by the values per
        // step, clamped to 1..nTim. If the budget were 1,000,000 and record 300, that gives 3333
        // steps; a record larger than the budget still gives 1.
        const auto slab = static_cast<std::int32_t>(
            std::clamp<std::size_t>(exportBlockValues() / std::max<std::size_t>(record, 1), 1,
                                    static_cast<std::size_t>(nTim)));
        std::unique_ptr<float[]> values =
            allocateValues(record * static_cast<std::size_t>(slab), "of a slab of the export");
        plt::FloatArray2 block({base, base}, {nPar, nLoc});
        const std::uint64_t total =
            static_cast<std::uint64_t>(record) * static_cast<std::uint64_t>(nTim);
        for (std::int32_t t0 = 0; t0 < nTim; t0 += slab) {
            const std::int32_t steps = std::min(slab, nTim - t0);
            // Steps come back one after another, with step k starting at record * k, which is what
            // the copy below relies on.
            source.read({0, nPar}, {0, nLoc}, {t0, steps}, values.get());
            for (std::int32_t k = 0; k < steps; ++k) {
                std::copy_n(values.get() + record * static_cast<std::size_t>(k), record,
                            block.values.data());
                // Each step is written separately with its own date; the one block is reused for
                // every step.
                dataSet->PutFloats(block, dates[static_cast<std::size_t>(t0 + k)]);
                if (const KydError code = libraryError(strLastError); code != 0) {
                    dataSet->Close_();
                    return code;
                }
            }
            const std::uint64_t done =
                static_cast<std::uint64_t>(record) * static_cast<std::uint64_t>(t0 + steps);
            // Progress is reported once per slab, with bytes counted as 4 per float; on cancel the
            // data set is closed before the throw.
            if (progress && !progress->update(done, total, done * sizeof(float))) {
                dataSet->Close_();
                throw ExportCancelled();
            }
        }
        // Errors from closing are checked before commit, so a failed close leaves an existing
        // target as it was.
        dataSet->Close_();
        if (const KydError code = libraryError(strLastError); code != 0) return code;
        dataSet.reset();
        target.commit();
        // Descriptions kept for an earlier file of this name do not belong to the new one.
        ::unlink((file + ".dsc").c_str());
        return kydOkay;
    } catch (const plt::TvoError& e) {
        if (e.number() != plt::kTvoArgumentError || strLastError.empty())
            strLastError = e.description();
    } catch (const std::exception& e) {
        strLastError = e.what();
    } catch (...) {
        strLastError = "Unknown error";
    }
    return kydWriteError;
}

}  // namespace kyd::dataset
