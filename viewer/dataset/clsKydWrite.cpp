// The export operation of the dataset access class: the target's type chooses
// the writer; the dBase and interface-file targets become a database table.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/messages/MessageService.h"
#include "platform/system/ProgramPaths.h"
#include "platform/tabledb/TableDatabase.h"
#include "viewer/base/IniAccess.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/CsvWriter.h"
#include "viewer/dataset/DatasetHooks.h"
#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/ExportFieldNames.h"
#include "viewer/dataset/InterfaceFile.h"
#include "viewer/dataset/NetcdfWriter.h"
#include "viewer/dataset/PltWriter.h"
#include "viewer/dataset/ReplacementFile.h"
#include "viewer/dataset/TableWriter.h"
#include "viewer/dataset/XlsxWriter.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/plt/PltHooks.h"

namespace kyd::dataset {

namespace {

// Help context numbers passed with the two warning boxes below.
constexpr int kHelpCsvSeparator = 9730;
constexpr int kHelpInterfaceFile = 7000;

// Texts shown to the user go through the translation hook of the plt layer.
std::string translate(const std::string& text) { return plt::pltHooks().translate(text); }

// An exclamation box with a Help button, titled with the program's name.
void showWarning(const std::string& text, int helpContext) {
    platform::MessageRequest request;
    request.text = text;
    request.title = platform::programFileName();
    request.icon = platform::MsgIcon::Exclamation;
    request.buttons = platform::MsgButtons::OK;
    request.helpButton = true;
    // The help file is set only when the dataset hooks provide one.
    if (datasetHooks().helpFile) request.helpFile = datasetHooks().helpFile();
    request.helpContext = helpContext;
    platform::showBox(request);
}

// The decimal separator comes from the intl section and is "." when unset. It is compared with the
// CSV separator and also passed to the CSV writer.
std::string decimalSeparatorSetting() { return base::GetWinIniString("intl", "sDecimal", "."); }

// Compares the last end.size() characters without regard to case; a text shorter than end never
// matches.
bool endsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           base::iequals(std::string_view(text).substr(text.size() - end.size()), end);
}

// A relative database that exists nowhere yet is made beside the interface
// file, where reading through the interface file looks for it.
std::string exportDatabasePath(const std::string& database, const std::string& interfaceFile) {
    namespace fs = std::filesystem;
    // Backslashes become slashes only for the tests. An absolute path, or one that exists relative
    // to the working directory, is returned unchanged. Otherwise it is joined to the interface
    // file's directory and normalised: data\x.mdb beside C:/w/a.kyd gives C:/w/data/x.mdb.
    std::string normal = database;
    for (char& c : normal)
        if (c == '\\') c = '/';
    const fs::path path(normal);
    std::error_code ec;
    if (path.is_absolute() || fs::exists(path, ec)) return database;
    return (fs::path(interfaceFile).parent_path() / path).lexically_normal().string();
}

// A box titled with the program's name that tells what an export did (not a failure).
void showNotice(const std::string& text, platform::MsgIcon icon) {
    platform::MessageRequest request;
    request.text = text;
    request.title = platform::programFileName();
    request.icon = icon;
    platform::showBox(request);
}

// Tables hold no NaN or infinite values: they were written as missing, which
// the user is told (an information, not a failure).
void reportNonFinite(const std::string& file, std::int64_t count) {
    // Nothing is shown when no value was left out for being NaN or infinite.
    if (count == 0) return;
    showNotice(base::funFormatMsg(translate("%1 values that are not numbers (NaN or infinite) "
                                             "were written to '%2' as missing."),
                                   {std::to_string(count), file}),
               platform::MsgIcon::Information);
}

// The names a history or map file could not hold as they were: said, not failed.
void reportRenamed(const std::string& file, const std::vector<std::string>& renamed) {
    if (renamed.empty()) return;
    // At most 20 names are listed: 25 renamed names show the first 20 followed by "... (5 more)".
    constexpr std::size_t kShown = 20;
    std::string list;
    for (std::size_t i = 0; i < renamed.size() && i < kShown; ++i) list += "\n  " + renamed[i];
    if (renamed.size() > kShown)
        list += "\n  ... (" + std::to_string(renamed.size() - kShown) + " more)";
    showNotice(base::funFormatMsg(
                   translate("Warning: %1 names do not fit the 20 characters of '%2' and were "
                             "written shortened or with replaced characters:%3"),
                   {std::to_string(renamed.size()), file, list}),
               platform::MsgIcon::Exclamation);
}

}  // namespace

KydError clsKyd::funWriteFile(const std::string& strFileIn, const std::string& strInfo,
                              const std::string& strSource, const StringList& strPar,
                              const StringList& strLoc, const IntList& lngLocIdx,
                              const StringList& strTim, const ValueArray& sngValue,
                              std::int32_t intXAxis, const std::string& strTimestamp) {
    // The same export with a null date pointer, so no date values are given for the time steps.
    return funWriteFile(strFileIn, strInfo, strSource, strPar, strLoc, lngLocIdx, strTim, sngValue,
                        intXAxis, strTimestamp, nullptr);
}

KydError clsKyd::funWriteFile(const std::string& strFileIn, const std::string& strInfo,
                              const std::string& strSource, const StringList& strPar,
                              const StringList& strLoc, const IntList& lngLocIdx,
                              const StringList& strTim, const ValueArray& sngValue,
                              std::int32_t intXAxis, const std::string& strTimestamp,
                              const std::vector<double>* dblTimDates) {
    return guarded([&]() -> KydError {
        // Both counters are reset first, so lngValuesLeftOut reflects only this export, even when
        // it stops early.
        m_lngLeftOut = m_lngNonFinite = 0;
        // Quotes around the name are removed before the type is taken.
        const std::string strFile = base::funUnquote(strFileIn);
        const std::string type = funTypeOfFile(strFile);
        const ExportSelection data{strPar,    strLoc,      lngLocIdx, strTim,
                                   sngValue,  m_dblMisVal, dblTimDates};
        try {
            // Times that are not distinct end the export before anything is written, with
            // kydBadDateTime returned and the check's text noted.
            data.checkDistinctTimes();
        } catch (const std::runtime_error& e) {
            noteFailure(e.what());
            return kydBadDateTime;
        }
        // Workbooks of the older binary kind are not written; the newer kind is.
        const bool workbook = endsWithIgnoringCase(strFile, ".xlsx");
        if (type == "xls" && !workbook) {
            noteFailure("Cannot export to '" + strFile +
                        "': workbooks of the older kind (.xls) are not written by this program; "
                        "export to an Excel workbook (.xlsx) instead");
            return kydUnknownFileType;
        }
        // Only these file targets are checked for being read-only here; dBase, database and
        // interface targets are not checked at this point.
        if ((type == "his" || type == "map" || type == "csv" || type == "nc " || workbook) &&
            isReadOnlyTarget(strFile)) {
            noteFailure(accessDeniedText(strFile));
            return kydAccessDenied;
        }
        if (type == "his") return funWriteHis(strFile, strInfo, data, strTimestamp);
        if (type == "map") return funWriteMap(strFile, strInfo, data, strTimestamp);
        if (type == "csv") return funWriteCSV(strFile, strInfo, strSource, data, intXAxis);
        if (type == "nc ") return funWriteNetcdf(strFile, strInfo, strSource, data);
        if (workbook) return funWriteXlsx(strFile, strInfo, strSource, data, intXAxis);
        // Table targets share this follow-up: the NaN/infinity notice appears only after a
        // successful write, and the writer's code is returned as it is.
        const bool table = type == "dbf" || type == "mdb" || type == "kyd";
        KydError code = kydUnknownFileType;
        if (type == "dbf") code = funWriteDBF(strFile, data);
        if (type == "mdb") {
            ExportTable target;
            target.layout = m_strDBType;
            target.database = strFile;
            target.table = m_strDBTable;
            // A database target gets the plain connect text ";" together with the configured
            // layout, table and field names.
            target.connect = ";";
            target.fieldPar = m_strDBFieldPar;
            target.fieldLoc = m_strDBFieldLoc;
            target.fieldDat = m_strDBFieldDat;
            target.fieldVal = m_strDBFieldVal;
            code = funWriteMDB(target, data);
        }
        if (type == "kyd") code = funWriteKyd(strFile, data);
        if (table) {
            if (code == kydOkay) reportNonFinite(strFile, m_lngNonFinite);
            return code;
        }
        // Any other type ends here with kydUnknownFileType, naming its type without padding blanks
        // in the failure text.
        noteFailure("Cannot export to '" + strFile + "': files of type '" + base::trim(type) +
                    "' are not written by this program");
        return kydUnknownFileType;
    });
}

KydError clsKyd::funWriteHis(const std::string& strFile, const std::string& strInfo,
                             const ExportSelection& data, const std::string& strTimestamp) {
    std::vector<std::string> renamed;
    // The first argument picks the history form (false) or the map form (true). The writer
    // receives strLastError for its own failure text, and renamed names are shown only when the
    // file was written.
    const KydError code =
        writePltFile(false, strFile, strInfo, data, strTimestamp, m_strLastError, renamed);
    if (code == kydOkay) reportRenamed(strFile, renamed);
    return code;
}

KydError clsKyd::funWriteMap(const std::string& strFile, const std::string& strInfo,
                             const ExportSelection& data, const std::string& strTimestamp) {
    std::vector<std::string> renamed;
    const KydError code =
        writePltFile(true, strFile, strInfo, data, strTimestamp, m_strLastError, renamed);
    if (code == kydOkay) reportRenamed(strFile, renamed);
    return code;
}

void clsKyd::subCheckCSVSeparator() {
    // This is only a warning: when the separator equals the decimal separator, the box is shown
    // and the export still goes on.
    if (m_strCSVSeparator != decimalSeparatorSetting()) return;
    showWarning(translate("Warning: the CSV file may not have the desired format because the "
                          "separator in the file is the same as the decimal separator set from "
                          "'Control panel'"),
                kHelpCsvSeparator);
}

KydError clsKyd::funWriteCSV(const std::string& strFile, const std::string& strInfo,
                             const std::string& strSource, const ExportSelection& data,
                             std::int32_t intXAxisType) {
    // Only layouts 1 to 3 are accepted. Any other value shows a critical box, notes a failure and
    // returns kydWriteError.
    if (intXAxisType < 1 || intXAxisType > 3) {
        // A programming error of the caller: reported, and nothing is written.
        platform::showMessage(translate("Internal error"),
                              platform::programFileName() + " intXAxisType / funWriteCSV",
                              platform::MsgIcon::Critical);
        noteFailure("Internal error: unknown x-axis type " + std::to_string(intXAxisType));
        return kydWriteError;
    }
    subCheckCSVSeparator();
    return writtenOrNoted([&] {
        writeCsvFile(strFile, strInfo, strSource, data,
                     {m_strCSVSeparator, decimalSeparatorSetting(), intXAxisType});
    });
}

// Only std::exception failures become kydWriteError with their text noted. Anything else
// propagates to guarded, which returns code 21.
KydError clsKyd::writtenOrNoted(const std::function<void()>& write) {
    try {
        write();
        return kydOkay;
    } catch (const std::exception& e) {
        noteFailure(e.what());
    }
    return kydWriteError;
}

KydError clsKyd::funWriteNetcdf(const std::string& strFile, const std::string& strInfo,
                                const std::string& strSource, const ExportSelection& data) {
    NetcdfLayout layout;
    layout.mapData = m_blnMapData;
    char version[32];
    // The history attribute is the program file name followed by the version: major 3 and minor 5
    // give " 3.05".
    std::snprintf(version, sizeof version, " %d.%02d", KYD_VERSION_MAJOR, KYD_VERSION_MINOR);
    layout.history = platform::programFileName() + version;
    return writtenOrNoted([&] { writeNetcdfFile(strFile, strInfo, strSource, data, layout); });
}

KydError clsKyd::funWriteXlsx(const std::string& strFile, const std::string& strInfo,
                              const std::string& strSource, const ExportSelection& data,
                              std::int32_t intXAxisType) {
    // A selection that does not fit a sheet is refused before anything is written.
    return writtenOrNoted(
        [&] { writeXlsxFile(strFile, strInfo, strSource, data, intXAxisType); });
}

KydError clsKyd::funWriteDBF(const std::string& strFile, const ExportSelection& data) {
    ExportTable target;
    // The dBase table is addressed by directory plus table name. database is the file's directory
    // with a trailing separator, and table is the file name without ".dbf": "C:/out/Res.DBF" gives
    // "C:/out/" and "Res".
    target.database = base::funPathOf(strFile);
    if (target.database.back() != '/' && target.database.back() != '\\') target.database += '/';
    target.table = base::funFileNameOf(strFile);
    if (endsWithIgnoringCase(target.table, ".dbf")) target.table.resize(target.table.size() - 4);
    target.connect = "dBase IV;";
    target.layout = m_strDBType;
    target.fieldPar = m_strDBFieldPar;
    target.fieldLoc = m_strDBFieldLoc;
    target.fieldDat = m_strDBFieldDat;
    target.fieldTim = m_strDBFieldTim;
    target.fieldVal = m_strDBFieldVal;
    // dbfFile keeps the full target name beside the split directory and table.
    target.dbfFile = strFile;
    return funWriteMDB(target, data);
}

KydError clsKyd::funWriteMDB(const ExportTable& targetIn, const ExportSelection& data) {
    // A copy, so the numeric-location option can be added without changing the caller's target.
    ExportTable target = targetIn;
    target.numericLocationIds = m_blnNumericLocationIds;
    TableLeftOut leftOut;
    const KydError code = writeExportTable(target, data, m_strLastError,
                                           platform::tabledb::defaultEngine(), &leftOut);
    // Both counters take the writer's counts whether or not the write succeeded; funWriteFile
    // shows the non-finite notice only on success.
    m_lngLeftOut = leftOut.missing;
    m_lngNonFinite = leftOut.nonFinite;
    return code;
}

KydError clsKyd::funWriteKyd(const std::string& strFile, const ExportSelection& data) {
    // The interface file is read for the target database, table, connect source and field names,
    // so a missing one is a failure that follows a warning box.
    if (!base::FileExists(strFile)) {
        showWarning(base::funFormatMsg(translate("On export the Interface file '%1' serves as "
                                                  "input and should exist!"),
                                        {strFile}),
                    kHelpInterfaceFile);
        noteFailure("The interface file '" + strFile + "' does not exist");
        return kydWriteError;
    }
    const InterfaceFile f = InterfaceFile::read(strFile);
    // A source containing DBASE, in any case, makes the field names pass through funFieldName in
    // its dBase form. Empty names, such as an absent time field, stay empty.
    const bool dBase = base::toUpper(f.source).find("DBASE") != std::string::npos;
    auto field = [&](const std::string& name) {
        return name.empty() ? name : funFieldName(dBase, name, {}, std::nullopt);
    };
    ExportTable target;
    target.layout = f.type;
    // TABULAR has both parameter and location fields, MATRIXLOC only parameters and MATRIXPAR only
    // locations. Any other layout returns kydUnknownFileType without a failure text.
    const bool withPar = f.type == "TABULAR" || f.type == "MATRIXLOC";
    const bool withLoc = f.type == "TABULAR" || f.type == "MATRIXPAR";
    if (!withPar && !withLoc) return kydUnknownFileType;
    // Date, value, database, table and source are always required, and the parameter and location
    // fields as the layout needs them. The time field is optional.
    if ((withPar && f.parField.empty()) || (withLoc && f.locField.empty()) || f.dateField.empty() ||
        f.valField.empty() || f.database.empty() || f.table.empty() || f.source.empty())
        return kydRequiredItemMissing;
    // A relative database not found from the working directory is placed beside the interface
    // file.
    target.database = exportDatabasePath(f.database, strFile);
    target.table = f.table;
    target.connect = f.source;
    if (withPar) target.fieldPar = field(f.parField);
    if (withLoc) target.fieldLoc = field(f.locField);
    target.fieldDat = field(f.dateField);
    target.fieldTim = field(f.timField);
    target.fieldVal = field(f.valField);
    return funWriteMDB(target, data);
}

}  // namespace kyd::dataset
