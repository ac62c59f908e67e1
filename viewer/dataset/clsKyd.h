// The dataset access class: the one object through which the viewer reads and
// writes every kind of data file. Tells a file's type, gives information on a
// file and reports every failure as a small error code (texts by funErrInfo)
// plus the first failure text in strLastError. Nothing ever escapes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "viewer/dataset/DatasetTypes.h"
#include "viewer/dataset/KydErrorCodes.h"

namespace kyd::plt {
class TVOPLTDataSet;
}

namespace kyd::dataset {

// The last error of a step that ran out of memory.
inline constexpr const char* kNotEnoughMemory = "Not enough memory";

struct ExportSelection;
struct ExportTable;

class clsKyd {
  public:
    clsKyd();
    ~clsKyd();
    clsKyd(const clsKyd&) = delete;
    clsKyd& operator=(const clsKyd&) = delete;

    // Clear the description of the last error that occured in the module.
    void ClearLastError();

    // Number to indicate missing value.
    void dblMisVal(double value) { m_dblMisVal = value; }
    double dblMisVal() const { return m_dblMisVal; }
    // Minimum time (in days) that should be between two dates to make them non-equal.
    double dblTimDif() const { return m_dblTimDif; }
    void dblTimDif(double value) { m_dblTimDif = value; }

    // Table layouts of export databases and interface files.
    std::string kydTABLE_TYPE_MATRIXLOC() const { return "MATRIXLOC"; }
    std::string kydTABLE_TYPE_MATRIXPAR() const { return "MATRIXPAR"; }
    std::string kydTABLE_TYPE_TABULAR() const { return "TABULAR"; }

    // The type of database that will be used in export. Written values are
    // trimmed and upper-cased; an unknown one is reported and "TABULAR" kept.
    std::string strDBType() const { return m_strDBType; }
    void strDBType(const std::string& value);
    // The tablename that will be used in export.
    std::string strDBTable() const { return m_strDBTable; }
    void strDBTable(const std::string& value) { m_strDBTable = value; }

    // The names of the parameter, location, date, time and value fields that will be used in
    // export.
    std::string strDBFieldPar() const { return m_strDBFieldPar; }
    std::string strDBFieldLoc() const { return m_strDBFieldLoc; }
    std::string strDBFieldDat() const { return m_strDBFieldDat; }
    std::string strDBFieldTim() const { return m_strDBFieldTim; }
    std::string strDBFieldVal() const { return m_strDBFieldVal; }
    void strDBFieldPar(const std::string& value) { m_strDBFieldPar = value; }
    void strDBFieldLoc(const std::string& value) { m_strDBFieldLoc = value; }
    void strDBFieldDat(const std::string& value) { m_strDBFieldDat = value; }
    void strDBFieldTim(const std::string& value) { m_strDBFieldTim = value; }
    void strDBFieldVal(const std::string& value) { m_strDBFieldVal = value; }

    // The seperator to use when writing CSV files.
    std::string strCSVSeparator() const { return m_strCSVSeparator; }
    // The description of the last error that occured in the module.
    std::string strLastError() const { return m_strLastError; }
    // The values the last export to a table left out (missing ones, NaN and
    // infinities), counted as the table was written.
    std::int64_t lngValuesLeftOut() const { return m_lngLeftOut; }
    void strCSVSeparator(const std::string& value) { m_strCSVSeparator = value; }

    // Returns the description for a KYD error.
    std::string funErrInfo(KydError intErr) const;
    // Read info from a KYD compatible file. Returns KYD error code.
    KydError funGetInfo(const std::string& strFile, std::string& strInfo);
    // Read values from a KYD compatible file. Returns KYD error code.
    // The selection: names of the selected parameters, locations and time
    // texts, the file's own index of each (-1 when the file lacks it), the
    // selected times as Julian days, and whether every row of a dimension is
    // selected. sngValue [location, parameter, time] is made anew, filled with
    // dblMisVal, when intFile is intLastFile (the first file of a gathering) or
    // when its shape does not fit the selection; the file's values then
    // overwrite the elements of the rows it holds.
    KydError funGetVal(const std::string& strFile, const StringList& strPar,
                       const IntList& lngIdxSPar, const StringList& strLoc,
                       const IntList& lngIdxSLoc, const StringList& strTim,
                       const DoubleList& dblTim, const IntList& lngIdxSTim, ValueArray& sngValue,
                       std::int32_t intFile, std::int32_t intLastFile, bool blnAllPar,
                       bool blnAllLoc, bool blnAllTim);
    // Determines type of file (normalized extension): always three characters.
    std::string funTypeOfFile(const std::string& strFile) const;
    // Read time steps from a KYD compatible file: date values (history and map
    // files: Julian days unless blnUseDate). blnEquidistant tells whether the
    // steps are equal (within about one second). Returns KYD error code.
    KydError funGetTim(const std::string& strFile, DoubleList& dblTim, bool& blnEquidistant,
                       bool blnUseDate);
    // Write the selection to an export file; the target's type decides the
    // format (history, map, separated text, dBase table, table of a database
    // file, table of an interface file). strPar, strLoc and strTim are the
    // selected names and time-step texts, lngLocIdx the locations' identifiers
    // (history files), sngValue the values [location, parameter, time],
    // intXAxis the layout of a text file (1 parameters, 2 locations, 3 time
    // steps) and strTimestamp the T0 text of history and map files. An existing
    // target is replaced only by a complete new file. Returns KYD error code.
    KydError funWriteFile(const std::string& strFile, const std::string& strInfo,
                          const std::string& strSource, const StringList& strPar,
                          const StringList& strLoc, const IntList& lngLocIdx,
                          const StringList& strTim, const ValueArray& sngValue,
                          std::int32_t intXAxis, const std::string& strTimestamp);
    // The same with the date values (or numbers) of the time steps, one per
    // text of strTim: the file gets these times, not the texts read back.
    KydError funWriteFile(const std::string& strFile, const std::string& strInfo,
                          const std::string& strSource, const StringList& strPar,
                          const StringList& strLoc, const IntList& lngLocIdx,
                          const StringList& strTim, const ValueArray& sngValue,
                          std::int32_t intXAxis, const std::string& strTimestamp,
                          const std::vector<double>* dblTimDates);
    // Read locations from a KYD compatible file. Returns KYD error code.
    // lngLocCod holds each location's position in the file's own list; with
    // blnUseDesc, files with descriptions give the described locations only,
    // named by their descriptions.
    KydError funGetLoc(const std::string& strFile, StringList& strLoc, IntList& lngLocCod,
                       bool blnUseDesc);
    // Read parameters from a KYD compatible file. Returns KYD error code.
    KydError funGetPar(const std::string& strFile, StringList& strPar, IntList& lngParCod,
                       bool blnUseDesc);

    // Numeric location ids: database exports write the locations as 32-bit
    // integers read from their names. The shell sets it from the program's option.
    bool blnNumericLocationIds() const { return m_blnNumericLocationIds; }
    void blnNumericLocationIds(bool value) { m_blnNumericLocationIds = value; }

    // The selection comes from map files only: a netCDF export then has
    // segments instead of stations. The shell sets it before an export.
    bool blnMapData() const { return m_blnMapData; }
    void blnMapData(bool value) { m_blnMapData = value; }

    // The opened history or map file that the next history/map operation works on.
    std::shared_ptr<plt::TVOPLTDataSet> Dataset() const { return m_Dataset; }
    // Setting none right after the library failed to open a file keeps that
    // failure: history/map operations then report it.
    void Dataset(std::shared_ptr<plt::TVOPLTDataSet> objDataSet);

  private:
    // The frame of every file operation: runs body, turning any failure into
    // code 21 with its text kept in strLastError when that is still empty.
    KydError guarded(const std::function<KydError()>& body);
    void noteFailure(const std::string& description);
    KydError getInfoPlt(std::string& strInfo);
    KydError getInfoFix(const std::string& strFile, std::string& strInfo);
    // The open history or map file. When there is none, throws the library's
    // error of opening it (or the text that none is open), which guarded turns
    // into that error's code.
    plt::TVOPLTDataSet& requireDataset() const;
    struct DatasetUnavailable {
        KydError code;
        std::string text;
    };
    KydError pltResult();
    KydError getNames(const std::string& strFileIn, bool locations, StringList& strNames,
                      IntList& lngCodes, bool blnUseDesc);

    // The writers of funWriteFile, one per target type.
    KydError funWriteHis(const std::string& strFile, const std::string& strInfo,
                         const ExportSelection& data, const std::string& strTimestamp);
    KydError funWriteMap(const std::string& strFile, const std::string& strInfo,
                         const ExportSelection& data, const std::string& strTimestamp);
    KydError funWriteCSV(const std::string& strFile, const std::string& strInfo,
                         const std::string& strSource, const ExportSelection& data,
                         std::int32_t intXAxisType);
    KydError funWriteDBF(const std::string& strFile, const ExportSelection& data);
    KydError funWriteMDB(const ExportTable& target, const ExportSelection& data);
    KydError funWriteKyd(const std::string& strFile, const ExportSelection& data);
    KydError funWriteNetcdf(const std::string& strFile, const std::string& strInfo,
                            const std::string& strSource, const ExportSelection& data);
    KydError funWriteXlsx(const std::string& strFile, const std::string& strInfo,
                          const std::string& strSource, const ExportSelection& data,
                          std::int32_t intXAxisType);
    void subCheckCSVSeparator();
    // Runs a writer: kydOkay, or kydWriteError with its failure's text kept.
    KydError writtenOrNoted(const std::function<void()>& write);

    double m_dblMisVal = -999.99;
    double m_dblTimDif = 0.0006;
    std::string m_strDBType = "TABULAR";
    std::string m_strDBTable = "Kyd_Export";
    std::string m_strDBFieldPar = "Parameter";
    std::string m_strDBFieldLoc = "Location";
    std::string m_strDBFieldDat = "Date";
    std::string m_strDBFieldTim = "Time";
    std::string m_strDBFieldVal = "Value";
    std::string m_strCSVSeparator = ",";
    bool m_blnNumericLocationIds = false;
    bool m_blnMapData = false;
    // What the last export to a table left out: missing values, and among
    // them the values that are not numbers.
    std::int64_t m_lngLeftOut = 0;
    std::int64_t m_lngNonFinite = 0;
    std::string m_strLastError;
    std::shared_ptr<plt::TVOPLTDataSet> m_Dataset;
    std::optional<DatasetUnavailable> m_datasetFailure;  // why there is no dataset
};

}  // namespace kyd::dataset
