// Interface files and the read operations through them.
#include "viewer/dataset/InterfaceFile.h"

#include <filesystem>
#include <system_error>

#include <initializer_list>
#include <stdexcept>

#include "platform/ini/Profile.h"
#include "platform/ini/ProfileLines.h"
#include "platform/messages/MessageService.h"
#include "platform/runtime/DateParse.h"
#include "platform/system/ProgramPaths.h"
#include "platform/text/Cp1252.h"
#include "viewer/base/IniAccess.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/DatasetHooks.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/plt/AnsiText.h"
#include "viewer/plt/PltHooks.h"

namespace kyd::dataset {

namespace {

// The key comes from the [General] section; a missing key becomes the empty default. It is
// converted to UTF-8 and trimmed.
std::string key(const std::string& file, const char* name) {
    return plt::trimBlanks(
        platform::text::textToUtf8(base::GetIniString("General", name, "", file)));
}

// A key as written, enclosing quotes kept (trimmed; empty when missing).
std::string rawKey(const std::string& file, const char* name) {
    // Quotes are kept so that valFieldList can split the list before unquoting.
    const auto value = platform::profile::getRawValue(file, "General", name);
    return value ? plt::trimBlanks(platform::text::textToUtf8(*value)) : std::string();
}

// True when one of the given field keys, or the database, table or source
// that every table read needs, is empty.
bool lacksKeys(const InterfaceFile& f, std::initializer_list<const std::string*> fields) {
    // The three table keys come first; every read through a table needs them.
    if (f.database.empty() || f.table.empty() || f.source.empty()) return true;
    for (const std::string* value : fields)
        if (value->empty()) return true;
    return false;
}

// The message of the layout that is no longer read.
KydError unsupportedZR() {
    // An information box with help context 9901 is shown, and then the interface error is
    // returned.
    platform::MessageRequest request;
    request.text = plt::pltHooks().translate("The 'ZR' type is no longer supported.");
    request.title = platform::programFileName();
    request.icon = platform::MsgIcon::Information;
    request.buttons = platform::MsgButtons::OK;
    request.helpButton = true;
    // The help file is set only when the hook provides one.
    if (datasetHooks().helpFile) request.helpFile = datasetHooks().helpFile();
    request.helpContext = 9901;
    platform::showBox(request);
    return kydInterfaceError;
}

// A relative database path is taken from the current folder, as it always
// was; when nothing is there, from the interface file's own folder, so that
// an interface file and its database can be moved or shared together.
std::string resolveDatabase(const std::string& database, const std::string& interfaceFile) {
    namespace fs = std::filesystem;
    // An empty path stays empty, so lacksKeys still reports it.
    if (database.empty()) return database;
    std::string normal = database;
    // Backslashes become slashes so that Windows-style relative paths resolve on this filesystem.
    for (char& c : normal)
        if (c == '\\') c = '/';
    fs::path path(normal);
    std::error_code ec;
    // An absolute path, or one found from the current folder, is returned as written, backslashes
    // included. An error from exists counts as not found.
    if (path.is_absolute() || fs::exists(path, ec)) return database;
    fs::path beside = fs::path(interfaceFile).parent_path() / path;
    // For example, interface file /data/a.ini with database db\x.mdb gives /data/db/x.mdb when
    // that file exists.
    if (fs::exists(beside, ec)) return beside.lexically_normal().string();
    // When found in neither place, the path is returned as written, so the later open reports it.
    return database;
}

bool isRam(const std::string& type) {
    // Only RAM1 to RAM5 match, with nothing after the digit.
    return type.size() == 4 && type.compare(0, 3, "RAM") == 0 && type[3] >= '1' && type[3] <= '5';
}

}  // namespace

InterfaceFile InterfaceFile::read(const std::string& file) {
    InterfaceFile f;
    // The type is upper-cased, so layoutOf's exact comparisons match any case.
    f.type = base::toUpper(key(file, "Type"));
    f.database = resolveDatabase(key(file, "Database"), file);
    f.table = key(file, "Table");
    f.source = key(file, "Source");
    f.parField = key(file, "ParField");
    f.locField = key(file, "LocField");
    f.dateField = key(file, "DateField");
    f.timField = key(file, "TimField");
    f.valField = key(file, "ValField");
    // ValField is read twice: trimmed for the empty check, and raw for the list.
    f.valFieldText = rawKey(file, "ValField");
    return f;
}

// The comparisons are exact, against the upper-cased type; anything unlisted is Other.
TableLayout layoutOf(const std::string& type) {
    if (type == "TABULAR") return TableLayout::Tabular;
    if (type == "MATRIXPAR") return TableLayout::MatrixPar;
    if (type == "MATRIXLOC") return TableLayout::MatrixLoc;
    if (type == "MATRIXTIM") return TableLayout::MatrixTim;
    if (type == "PLUS_TABULAR") return TableLayout::PlusTabular;
    if (isRam(type)) return TableLayout::Ram;
    if (type == "ZR") return TableLayout::ZR;
    return TableLayout::Other;
}

TableLayout InterfaceFile::layout() const { return layoutOf(type); }

std::vector<std::string> InterfaceFile::valFieldList() const {
    // Split first: unquoting the whole value would turn "a","b" into a","b.
    std::vector<std::string> items = splitList(valFieldText, ",", true);
    // Each item is unquoted on its own after the split.
    for (std::string& item : items) item = std::string(platform::profile::unquote(item));
    return items;
}

KydError funGetParKyd(const std::string& file, std::vector<std::string>& names,
                      TableReader& reader) {
    const InterfaceFile f = InterfaceFile::read(file);
    // Distinct parameters come from ParField, except for MatrixPar, where the parameters are the
    // ValField list. PlusTabular, Ram and Other return kydInterfaceError.
    switch (f.layout()) {
        case TableLayout::Tabular:
        case TableLayout::MatrixLoc:
        case TableLayout::MatrixTim:
            if (lacksKeys(f, {&f.parField}))
                return kydRequiredItemMissing;
            return reader.funGetDistinctMDB(names, f.tableSource(), f.parField);
        case TableLayout::MatrixPar:
            if (lacksKeys(f, {&f.valField}))
                return kydRequiredItemMissing;
            names = f.valFieldList();
            return kydOkay;
        case TableLayout::ZR:
            return unsupportedZR();
        default:
            return kydInterfaceError;
    }
}

KydError funGetLocKyd(const std::string& file, std::vector<std::string>& names,
                      TableReader& reader) {
    const InterfaceFile f = InterfaceFile::read(file);
    switch (f.layout()) {
        case TableLayout::Tabular:
        case TableLayout::MatrixPar:
        case TableLayout::MatrixTim:
        case TableLayout::PlusTabular:
            if (lacksKeys(f, {&f.locField}))
                return kydRequiredItemMissing;
            // Unlike the parameter list, the locations come back sorted.
            return reader.funGetDistinctSortedMDB(names, f.tableSource(), f.locField);
        case TableLayout::MatrixLoc:
        // For MatrixLoc and Ram, the locations are the column names listed in ValField.
        case TableLayout::Ram:
            if (lacksKeys(f, {&f.valField}))
                return kydRequiredItemMissing;
            names = f.valFieldList();
            return kydOkay;
        case TableLayout::ZR:
            return unsupportedZR();
        default:
            return kydUnknownFileType;
    }
}

KydError funGetTimKyd(const std::string& file, std::vector<double>& times, TableReader& reader) {
    const InterfaceFile f = InterfaceFile::read(file);
    // DateField is required; TimField may be empty and is passed on as it stands.
    switch (f.layout()) {
        case TableLayout::Tabular:
        case TableLayout::MatrixPar:
        case TableLayout::MatrixLoc:
            if (lacksKeys(f, {&f.dateField}))
                return kydRequiredItemMissing;
            return reader.funGetTimMDB(times, f.tableSource(), f.dateField, f.timField);
        case TableLayout::MatrixTim:
            if (lacksKeys(f, {&f.valField}))
                return kydRequiredItemMissing;
            // Times are appended after anything times already holds.
            for (const std::string& item : f.valFieldList()) {
                const auto date = platform::runtime::parseDate(item);
                // A list item that is not a date text throws, leaving the earlier items appended.
                if (!date) throw std::runtime_error("Type mismatch");
                times.push_back(*date);
            }
            return kydOkay;
        case TableLayout::ZR:
            return unsupportedZR();
        default:
            return kydUnknownFileType;
    }
}

KydError funGetValKyd(const std::string& file, const ValueSelection& selection, ValueArray& values,
                      TableReader& reader) {
    const InterfaceFile f = InterfaceFile::read(file);
    switch (f.layout()) {
        case TableLayout::Tabular:
            // The tabular layout needs all four field keys; TimField is optional.
            if (lacksKeys(f, {&f.parField, &f.locField, &f.dateField, &f.valField}))
                return kydRequiredItemMissing;
            return reader.funGetValMDB(selection, values, f.tableSource(), f.parField, f.locField,
                                       f.dateField, f.timField, f.valField);
        case TableLayout::MatrixLoc:
            // ValField is required here but not passed on; the reader gets only the parameter and
            // date fields.
            if (lacksKeys(f, {&f.parField, &f.dateField, &f.valField}))
                return kydRequiredItemMissing;
            return reader.funGetValMDB_Loc(selection, values, f.tableSource(), f.parField,
                                           f.dateField, f.timField);
        case TableLayout::MatrixPar:
            if (lacksKeys(f, {&f.locField, &f.dateField, &f.valField}))
                return kydRequiredItemMissing;
            return reader.funGetValMDB_Par(selection, values, f.tableSource(), f.locField,
                                           f.dateField, f.timField);
        case TableLayout::ZR:
            return unsupportedZR();
        // PlusTabular, Ram and MatrixTim values cannot be read here and return kydUnknownFileType.
        default:
            return kydUnknownFileType;
    }
}

}  // namespace kyd::dataset
