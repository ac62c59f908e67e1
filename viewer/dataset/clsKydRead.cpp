// The four read operations of the dataset access class: parameters,
// locations, time steps and values of a data file of any type.
#include <cmath>
#include <stdexcept>

#include "viewer/base/Utilities.h"
#include "viewer/dataset/DbfTable.h"
#include "viewer/dataset/FixedFormatReader.h"
#include "viewer/dataset/InterfaceFile.h"
#include "viewer/dataset/PltReader.h"
#include "viewer/dataset/TableReader.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"

namespace kyd::dataset {

namespace {

// 1.15e-5 days is about 0.99 seconds (one second is 1/86400 ≈ 1.157e-5 days), so steps that differ
// by less than that count as equal.
constexpr double kEquidistanceTolerance = 1.15e-5;  // days, about one second

// Only spaces count as blank, and an empty text is blank too; tabs are not blank.
bool isBlankText(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Codes are positions in the file's list. With descriptions (when the file
// has any) only the described entries are kept, named by their descriptions.
void namesAndCodes(std::vector<std::string> names, const std::vector<std::string>& descriptions,
                   bool useDescriptions, StringList& strNames, IntList& lngCodes) {
    // Example with descriptions wanted: names A, B, C with descriptions "", "Inlet", " " give
    // names ["Inlet"] and codes [2]. If every description is blank, the names stay A, B, C with
    // codes 1, 2, 3. In the described case, entries beyond the shorter of the two lists are
    // dropped.
    const std::size_t n = names.size();
    bool described = false;
    if (useDescriptions)
        for (std::size_t i = 0; i < n && i < descriptions.size(); ++i)
            if (!isBlankText(descriptions[i])) described = true;
    // Codes are 1-based positions in the file's list.
    lngCodes = IntList(1, std::vector<std::int32_t>{});
    if (!described) {
        for (std::size_t i = 0; i < n; ++i)
            lngCodes.items.push_back(static_cast<std::int32_t>(i + 1));
        strNames = StringList(1, std::move(names));
        return;
    }
    strNames = StringList(1, std::vector<std::string>{});
    for (std::size_t i = 0; i < n && i < descriptions.size(); ++i) {
        if (isBlankText(descriptions[i])) continue;
        strNames.items.push_back(descriptions[i]);
        lngCodes.items.push_back(static_cast<std::int32_t>(i + 1));
    }
}

bool isEquidistant(const std::vector<double>& times) {
    // Fewer than two times count as equidistant. Each step is compared with the first step: times
    // 0, 1, 2.00001 are equidistant because the deviation of 1e-5 is within tolerance.
    if (times.size() < 2) return true;
    const double step = times[1] - times[0];
    for (std::size_t i = 2; i < times.size(); ++i)
        if (std::fabs(times[i] - times[i - 1] - step) > kEquidistanceTolerance) return false;
    return true;
}

// The out_of_range failure reaches guarded, which returns code 21 with "Subscript out of range" in
// strLastError.
void requireCount(std::int32_t count, std::int32_t wanted) {
    if (count != wanted) throw std::out_of_range("Subscript out of range");
}

// The selection as the table readers take it. withColumns: mark which
// selected items the file holds, so that value columns it lacks are left out.
ValueSelection tableSelection(const StringList& strPar, const IntList& lngIdxSPar,
                              const StringList& strLoc, const IntList& lngIdxSLoc,
                              const DoubleList& dblTim, bool blnAllPar, bool blnAllLoc,
                              bool blnAllTim, bool withColumns) {
    ValueSelection selection;
    selection.par = strPar.items;
    selection.loc = strLoc.items;
    selection.julians = dblTim.items;
    selection.allPar = blnAllPar;
    selection.allLoc = blnAllLoc;
    selection.allTim = blnAllTim;
    // A negative index marks an item the file lacks. parColumn and locColumn get one flag per
    // selected item, in selection order, and only interface files ask for them.
    if (withColumns) {
        for (std::int32_t index : lngIdxSPar.items) selection.parColumn.push_back(index >= 0);
        for (std::int32_t index : lngIdxSLoc.items) selection.locColumn.push_back(index >= 0);
    }
    return selection;
}

}  // namespace

// Every call clears the stored opening failure. A failure is kept only when the dataset is null,
// the library is initialised and it reports a nonzero last error. requireDataset then throws that
// failure and guarded turns it into its code.
void clsKyd::Dataset(std::shared_ptr<plt::TVOPLTDataSet> objDataSet) {
    m_Dataset = std::move(objDataSet);
    m_datasetFailure.reset();
    if (m_Dataset || !plt::LibraryInitialised()) return;
    const std::int32_t code = plt::LastErrorCode();
    if (code != 0)
        m_datasetFailure = DatasetUnavailable{static_cast<KydError>(code), plt::LastErrorMessage()};
}

plt::TVOPLTDataSet& clsKyd::requireDataset() const {
    if (!m_Dataset) {
        if (m_datasetFailure) throw *m_datasetFailure;
        // This text lands in strLastError through guarded, which returns code 21.
        throw std::runtime_error("No history or map file is open");
    }
    return *m_Dataset;
}

// Shared by the history/map reads: the library's last error code becomes the result, and its
// message is noted only if strLastError is still empty.
KydError clsKyd::pltResult() {
    const std::int32_t code = plt::LastErrorCode();
    if (code != 0 && m_strLastError.empty()) m_strLastError = plt::LastErrorMessage();
    return static_cast<KydError>(code);
}

KydError clsKyd::getNames(const std::string& strFileIn, bool locations, StringList& strNames,
                          IntList& lngCodes, bool blnUseDesc) {
    // History and map files are read from the dataset set through Dataset(), so strFile only
    // decides the type and must exist. Locations of map files are read with the map flag set.
    return guarded([&]() -> KydError {
        const std::string strFile = strFileIn;
        const std::string type = funTypeOfFile(strFile);
        if (!base::FileExists(strFile)) return kydFileDoesNotExist;
        std::vector<std::string> names;
        std::vector<std::string> descriptions;
        KydError code = kydOkay;
        TableReader reader(static_cast<float>(m_dblMisVal), m_dblTimDif);
        if (type == "his" || type == "map") {
            NamesAndDescriptions read = locations
                                            ? readPltLocations(requireDataset(), type == "map")
                                            : readPltParameters(requireDataset());
            names = std::move(read.names);
            descriptions = std::move(read.descriptions);
            code = pltResult();
        } else if (type == "fix") {
            names =
                locations ? readFixedFormatLocations(strFile) : readFixedFormatParameters(strFile);
        } else if (type == "dbf") {
            // dBase locations come back distinct and sorted, and parameters distinct. Both are
            // read through the dBase table source with its fixed field names.
            code =
                locations
                    ? reader.funGetDistinctSortedMDB(names, dbfTableSource(strFile), kDbfLocField)
                    : reader.funGetDistinctMDB(names, dbfTableSource(strFile), kDbfParField);
        } else if (type == "kyd") {
            code = locations ? funGetLocKyd(strFile, names, reader)
                             : funGetParKyd(strFile, names, reader);
        } else {
            return kydUnknownFileType;
        }
        // On success the names and the codes are both replaced. On failure only the names read so
        // far are handed back and lngCodes keeps its old content. An unknown type returns before
        // either output is touched.
        if (code == kydOkay) {
            namesAndCodes(std::move(names), descriptions, blnUseDesc, strNames, lngCodes);
        } else {
            strNames = StringList(1, std::move(names));
        }
        return code;
    });
}

KydError clsKyd::funGetPar(const std::string& strFile, StringList& strPar, IntList& lngParCod,
                           bool blnUseDesc) {
    return getNames(strFile, false, strPar, lngParCod, blnUseDesc);
}

KydError clsKyd::funGetLoc(const std::string& strFile, StringList& strLoc, IntList& lngLocCod,
                           bool blnUseDesc) {
    return getNames(strFile, true, strLoc, lngLocCod, blnUseDesc);
}

KydError clsKyd::funGetTim(const std::string& strFileIn, DoubleList& dblTim, bool& blnEquidistant,
                           bool blnUseDate) {
    return guarded([&]() -> KydError {
        const std::string strFile = strFileIn;
        const std::string type = funTypeOfFile(strFile);
        if (!base::FileExists(strFile)) return kydFileDoesNotExist;
        std::vector<double> times;
        KydError code = kydOkay;
        TableReader reader(static_cast<float>(m_dblMisVal), m_dblTimDif);
        if (type == "his" || type == "map") {
            // The times come from the dataset set through Dataset(), with blnUseDate passed on to
            // the reader.
            times = readPltTimes(requireDataset(), blnUseDate);
            code = pltResult();
        } else if (type == "fix") {
            times = readFixedFormatTimes(strFile);
        } else if (type == "dbf") {
            code =
                reader.funGetTimMDB(times, dbfTableSource(strFile), kDbfDateField, kDbfTimeField);
        } else if (type == "kyd") {
            code = funGetTimKyd(strFile, times, reader);
        } else {
            return kydUnknownFileType;
        }
        // blnEquidistant is set only on success, but dblTim always gets whatever times were read.
        if (code == kydOkay) blnEquidistant = isEquidistant(times);
        dblTim = DoubleList(1, std::move(times));
        return code;
    });
}

KydError clsKyd::funGetVal(const std::string& strFileIn, const StringList& strPar,
                           const IntList& lngIdxSPar, const StringList& strLoc,
                           const IntList& lngIdxSLoc, const StringList& strTim,
                           const DoubleList& dblTim, const IntList& lngIdxSTim,
                           ValueArray& sngValue, std::int32_t intFile, std::int32_t intLastFile,
                           bool blnAllPar, bool blnAllLoc, bool blnAllTim) {
    return guarded([&]() -> KydError {
        const std::string strFile = strFileIn;
        const std::string type = funTypeOfFile(strFile);
        if (!base::FileExists(strFile)) return kydFileDoesNotExist;
        // The index lists set the shape. For the types that read by name, the name and time lists
        // are checked against these counts below.
        const std::int32_t nLoc = lngIdxSLoc.count();
        const std::int32_t nPar = lngIdxSPar.count();
        const std::int32_t nTim = lngIdxSTim.count();
        const auto missing = static_cast<float>(m_dblMisVal);
        // The caller's array is kept across files only when it is 1-based with exactly nLoc × nPar
        // × nTim elements. Otherwise, and for the first file (intFile == intLastFile), it is
        // remade and filled with dblMisVal.
        const bool fits = sngValue.lower == std::array<std::int32_t, 3>{1, 1, 1} &&
                          sngValue.count == std::array<std::int32_t, 3>{nLoc, nPar, nTim} &&
                          sngValue.consistent();
        if (intFile == intLastFile || !fits) sngValue = makeValueArray(nLoc, nPar, nTim, missing);

        // Each file is read into a fresh array, so that only the rows the file holds are copied
        // over afterwards. Values from earlier files stay where this file has none.
        ValueArray work = makeValueArray(nLoc, nPar, nTim, missing);
        KydError code = kydOkay;
        TableReader reader(missing, m_dblTimDif);
        if (type == "his" || type == "map") {
            // Only when readPltValues returns true is the library's last error taken as the
            // result; otherwise code stays kydOkay.
            if (readPltValues(requireDataset(), lngIdxSPar, lngIdxSLoc, lngIdxSTim, work))
                code = pltResult();
        } else if (type == "fix") {
            requireCount(strPar.count(), nPar);
            requireCount(strLoc.count(), nLoc);
            requireCount(strTim.count(), nTim);
            readFixedFormatValues(strFile, strPar, strLoc, strTim, work);
        } else if (type == "dbf" || type == "kyd") {
            requireCount(strPar.count(), nPar);
            requireCount(strLoc.count(), nLoc);
            requireCount(dblTim.count(), nTim);
            const ValueSelection selection =
                tableSelection(strPar, lngIdxSPar, strLoc, lngIdxSLoc, dblTim, blnAllPar, blnAllLoc,
                               blnAllTim, type == "kyd");
            code = type == "dbf" ? reader.funGetValMDB(selection, work, dbfTableSource(strFile),
                                                       kDbfParField, kDbfLocField, kDbfDateField,
                                                       kDbfTimeField, kDbfValField)
                                 : funGetValKyd(strFile, selection, work, reader);
        } else {
            return kydUnknownFileType;
        }

        // Copies element by element and skips any time, parameter or location whose index is
        // negative. For example, with two files, a parameter at index -1 in the second keeps the
        // first file's values in its row. Both arrays have the same shape here, so an offset
        // computed on work also addresses sngValue.
        for (std::int32_t t = 0; t < nTim; ++t) {
            if (lngIdxSTim.items[t] < 0) continue;
            for (std::int32_t p = 0; p < nPar; ++p) {
                if (lngIdxSPar.items[p] < 0) continue;
                for (std::int32_t l = 0; l < nLoc; ++l) {
                    if (lngIdxSLoc.items[l] < 0) continue;
                    const std::size_t k = valueOffset(work, l, p, t);
                    sngValue.values[k] = work.values[k];
                }
            }
        }
        return code;
    });
}

}  // namespace kyd::dataset
