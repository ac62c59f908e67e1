// Reading database tables through the table database.
#include "viewer/dataset/TableReader.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/messages/MessageService.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/DateValue.h"
#include "platform/tabledb/TableDatabase.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/NameLookup.h"
#include "viewer/dataset/TableStatements.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/PltHooks.h"

namespace kyd::dataset {

namespace db = platform::tabledb;

namespace {

// An open database and the recordsets opened on it; closes the recordsets and
// then the database however the reading ends.
class OpenTable {
  public:
    OpenTable(db::Engine& engine, const TableSource& source) {
        // The connect text always ends in ';': an empty one becomes ";" and "X=1" becomes "X=1;".
        std::string connect = source.connect;
        if (connect.empty() || connect.back() != ';') connect += ';';
        database_ =
            engine.openDatabase(std::filesystem::path(source.database), false, true, connect);
    }
    // The destructor closes the recordsets first and the database last, swallowing every error, so
    // it can run while another exception is unwinding.
    ~OpenTable() {
        for (auto& recordset : recordsets_) closeQuietly(*recordset);
        try {
            database_->close();
        } catch (...) {
        }
    }
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    // Each recordset is a forward-only snapshot owned by recordsets_; the returned reference stays
    // valid until the OpenTable is destroyed, because the unique_ptr keeps the object in place
    // when the vector grows.
    db::Recordset& open(const std::string& statement) {
        recordsets_.push_back(
            database_->openRecordset(statement, db::RecordsetType::Snapshot, db::dbForwardOnly));
        return *recordsets_.back();
    }
    // The closed recordset stays in recordsets_ until the table is destroyed.
    void close(db::Recordset& recordset) { closeQuietly(recordset); }

  private:
    static void closeQuietly(db::Recordset& recordset) {
        try {
            recordset.close();
        } catch (...) {
        }
    }

    std::unique_ptr<db::Database> database_;
    std::vector<std::unique_ptr<db::Recordset>> recordsets_;
};

// Position of a field of the recordset (ASCII case ignored).
std::size_t fieldIndex(const db::Recordset& recordset, const std::string& name) {
    const auto& fields = recordset.fields();
    const std::string key = base::toUpper(name);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (base::toUpper(fields[i].name) == key) return i;
    throw db::DbError(3265, "Item not found in this collection.");
}

[[noreturn]] void invalidNull() { throw std::runtime_error("Invalid use of Null"); }

std::string nameOf(const db::Value& value) {
    if (value.isNull()) invalidNull();
    return value.toText();
}

// A value as a number: a number, a date, or a text that is a number.
double numberOf(const db::Value& value) {
    if (value.isNull()) invalidNull();
    // A number or date kind returns its stored number as it is; only a text is parsed.
    if (value.kind != db::Value::Kind::Text) return value.number;
    if (const auto number = strictNumber(value.text)) return *number;
    throw std::runtime_error("Type mismatch");
}

// A date field's value as a date value; a text may also be a date.
double dateNumberOf(const db::Value& value) {
    // A text that is not a number is tried as a date. A numeric text such as "45000" is read as a
    // number, and a text that is neither ends in numberOf's "Type mismatch".
    if (value.kind == db::Value::Kind::Text && !strictNumber(value.text)) {
        if (const auto date = platform::runtime::parseDate(value.text)) return *date;
    }
    return numberOf(value);
}

// A whole number of the given range, rounded half to even.
template <class Int>
Int roundedInteger(double value) {
    // The negated test also rejects NaN, since both comparisons are false for it; for
    // std::int16_t, 32767.4 rounds to 32767 and passes, while 32767.6 overflows.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw std::runtime_error("Overflow");
    return static_cast<Int>(rounded);
}

bool isTextType(db::FieldType type) {
    return type == db::FieldType::Text || type == db::FieldType::Memo ||
           type == db::FieldType::Char;
}

// The record time of a row on the straight time line (days since 1899-12-30,
// the time of day always forward): the date, plus the time of day of the time field
// when there is one and it is not Null. A numeric time field holds hours * 100
// + minutes; a Date/Time one adds its own time of day.
double recordTime(const db::Value& date, const db::Value* time) {
    const double day = platform::runtime::toLinearDays(dateNumberOf(date));
    if (time == nullptr || time->isNull()) return day;
    if (time->kind == db::Value::Kind::Date) {
        const double linear = platform::runtime::toLinearDays(time->number);
        // Only the fraction of a Date/Time time is added: a linear value of 3.75 adds 0.75 days,
        // which is 18:00.
        return day + (linear - std::floor(linear));
    }
    // Worked example: hhmm 1430 gives 1430/100 = 14 hours and 1430%100 = 30 minutes, so the time
    // of day is 14/24 + 30/1440, about 0.604 days.
    const std::int16_t hhmm = roundedInteger<std::int16_t>(numberOf(*time));
    return day + static_cast<double>(hhmm / 100) / 24.0 + static_cast<double>(hhmm % 100) / 1440.0;
}

// The field types that decide how conditions are written.
struct FieldKinds {
    // These defaults hold when the field name is empty: the location counts as text and the time
    // as not a Date/Time.
    bool locationIsText = true;
    bool timeIsDate = false;
};

FieldKinds probeFields(OpenTable& table, const std::string& tableName, const std::string& locField,
                       const std::string& timeField) {
    // The probe recordset is opened only to read the field types and is closed again before the
    // real query.
    db::Recordset& probe = table.open(probeStatement(tableName));
    FieldKinds kinds;
    if (!locField.empty())
        kinds.locationIsText = isTextType(probe.fields()[fieldIndex(probe, locField)].type);
    if (!timeField.empty())
        kinds.timeIsDate = probe.fields()[fieldIndex(probe, timeField)].type == db::FieldType::Date;
    table.close(probe);
    return kinds;
}

// The selected times on the straight time line of recordTime, for matching.
std::vector<double> linearDaysOf(const std::vector<double>& julians) {
    std::vector<double> days;
    days.reserve(julians.size());
    // Subtracting kJulianOfDateZero puts the selected Julian days on the same linear day count
    // that recordTime returns, so TimeMatcher compares like with like.
    for (double julian : julians) days.push_back(julian - plt::kJulianOfDateZero);
    return days;
}

// The date and time-of-day items of the selected times. A Date/Time time field
// gets no time-of-day condition: the date condition narrows the rows and each
// row's time is matched when it is read.
void addTimeItems(ConditionItems& items, const std::vector<double>& julians,
                  const std::string& timeField, bool timeIsDate) {
    const bool withTimeField = !timeField.empty();
    for (double julian : julians) {
        // Each selected time adds one date item; a time-of-day item is added only for a numeric
        // time field.
        const double date = plt::julianToDate(julian);
        items.dates.push_back(dateItem(date, !withTimeField));
        if (withTimeField && !timeIsDate) items.times.push_back(timeOfDayItem(date));
    }
}

void reportMissingLocation(const std::string& reader) {
    platform::showMessage(
        plt::pltHooks().translate("Internal error: location index not found in " + reader),
        plt::pltHooks().programTitle);
}

// Finds the row's location among the selected ones, by name or, for a numeric
// field, by number; reports a location that is not there.
class LocationOfRow {
  public:
    LocationOfRow(const std::vector<std::string>& names, bool textField, std::string reader)
        : finder_(names, !textField), textField_(textField), reader_(std::move(reader)) {}

    std::int32_t find(const db::Value& value) const {
        const std::int32_t found =
            textField_ ? finder_.findText(nameOf(value))
                       : finder_.findNumber(roundedInteger<std::int32_t>(numberOf(value)));
        // A location that is not found is reported once per row and returned as a negative index,
        // which the callers use to skip the row.
        if (found < 0) reportMissingLocation(reader_);
        return found;
    }

  private:
    LocationFinder finder_;
    bool textField_;
    std::string reader_;
};

bool isNumeric(const db::Value& value) {
    // Only numbers and numeric texts count; Null, dates and other texts do not.
    if (value.kind == db::Value::Kind::Number) return true;
    return value.kind == db::Value::Kind::Text && strictNumber(value.text).has_value();
}

bool emptySelection(const ValueSelection& selection) {
    // An empty parameter, location or time list leaves nothing to match.
    return selection.par.empty() || selection.loc.empty() || selection.julians.empty();
}

// The selected items that are value columns, and their positions in the selection.
void valueColumns(const std::vector<std::string>& names, const std::vector<bool>& isColumn,
                  std::vector<std::string>& columns, std::vector<std::size_t>& positions) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A name past the end of isColumn counts as a column, so an empty isColumn keeps every
        // name. Example: names {A,B,C} with isColumn {true,false} give columns A and C at
        // positions 0 and 2.
        if (i < isColumn.size() && !isColumn[i]) continue;
        columns.push_back(names[i]);
        positions.push_back(i);
    }
}

}  // namespace

TableReader::TableReader(float missing, double timDif)
    : TableReader(missing, timDif, db::defaultEngine()) {}

TableReader::TableReader(float missing, double timDif, db::Engine& engine)
    : missing_(missing), timDif_(timDif), engine_(engine) {}

KydError TableReader::distinct(std::vector<std::string>& names, const TableSource& source,
                               const std::string& field, bool sorted) {
    // The table closes its recordsets and database whether the reading returns or throws.
    OpenTable table(engine_, source);
    db::Recordset& rows = table.open(distinctStatement(source.table, field, sorted));
    const std::size_t column = fieldIndex(rows, field);
    bool any = false;
    for (; !rows.eof(); rows.moveNext()) {
        names.push_back(nameOf(rows.value(column)));
        any = true;
    }
    // kydUnexpectedEndOfFile is returned when the query gave no row at all.
    return any ? kydOkay : kydUnexpectedEndOfFile;
}

KydError TableReader::funGetDistinctMDB(std::vector<std::string>& names, const TableSource& source,
                                        const std::string& field) {
    return distinct(names, source, field, false);
}

KydError TableReader::funGetDistinctSortedMDB(std::vector<std::string>& names,
                                              const TableSource& source, const std::string& field) {
    return distinct(names, source, field, true);
}

KydError TableReader::funGetTimMDB(std::vector<double>& times, const TableSource& source,
                                   const std::string& dateField, const std::string& timeField) {
    OpenTable table(engine_, source);
    db::Recordset& rows = table.open(timeListStatement(source.table, dateField, timeField));
    const std::size_t dateColumn = fieldIndex(rows, dateField);
    const bool withTime = !timeField.empty();
    const std::size_t timeColumn = withTime ? fieldIndex(rows, timeField) : 0;
    bool any = false;
    for (; !rows.eof(); rows.moveNext()) {
        // The time value is held in a named local so the pointer passed to recordTime stays valid
        // for the call.
        const db::Value time = withTime ? rows.value(timeColumn) : db::Value::null();
        // The list takes date values; before 1899-12-30 those differ from the line.
        times.push_back(platform::runtime::fromLinearDays(
            recordTime(rows.value(dateColumn), withTime ? &time : nullptr)));
        any = true;
    }
    return any ? kydOkay : kydUnexpectedEndOfFile;
}

KydError TableReader::funGetValMDB(const ValueSelection& selection, ValueArray& values,
                                   const TableSource& source, const std::string& parField,
                                   const std::string& locField, const std::string& dateField,
                                   const std::string& timeField, const std::string& valField) {
    // The array is sized to locations × parameters × times and filled with the missing value
    // before the empty check, so even a no-data result leaves a complete array.
    values = makeValueArray(static_cast<std::int32_t>(selection.loc.size()),
                            static_cast<std::int32_t>(selection.par.size()),
                            static_cast<std::int32_t>(selection.julians.size()), missing_);
    if (emptySelection(selection)) return kydNoDataForCombination;

    OpenTable table(engine_, source);
    // The probe must run before the location items are built, because a location is written as a
    // quoted text only when the field is a text type.
    const FieldKinds kinds = probeFields(table, source.table, locField, timeField);
    ConditionItems items;
    items.allPar = selection.allPar;
    items.allLoc = selection.allLoc;
    items.allTim = selection.allTim;
    for (const std::string& name : selection.par) items.parameters.push_back(quoteText(name));
    for (const std::string& name : selection.loc)
        items.locations.push_back(locationItem(name, kinds.locationIsText));
    addTimeItems(items, selection.julians, timeField, kinds.timeIsDate);

    db::Recordset& rows = table.open(
        tabularStatement(source.table, parField, locField, dateField, timeField, valField, items));
    const std::size_t parColumn = fieldIndex(rows, parField);
    const std::size_t locColumn = fieldIndex(rows, locField);
    const std::size_t dateColumn = fieldIndex(rows, dateField);
    const bool withTime = !timeField.empty();
    const std::size_t timeColumn = withTime ? fieldIndex(rows, timeField) : 0;
    const std::size_t valColumn = fieldIndex(rows, valField);

    // The reader's name is passed only for the message shown when a location is not found.
    const LocationOfRow locations(selection.loc, kinds.locationIsText, "funGetValMDB");
    const LastNameIndex parameters(selection.par);
    const TimeMatcher times(linearDaysOf(selection.julians), timDif_);
    std::int64_t count = 0;
    for (; !rows.eof(); rows.moveNext()) {
        // The location is looked up first, and its report is shown even for rows that are skipped
        // later.
        const std::int32_t l = locations.find(rows.value(locColumn));
        if (l < 0) continue;
        const std::int32_t p = parameters.find(nameOf(rows.value(parColumn)));
        const db::Value time = withTime ? rows.value(timeColumn) : db::Value::null();
        // recordTime runs before the parameter check, so a bad date throws even on a row whose
        // parameter is not selected.
        const std::int32_t t =
            times.find(recordTime(rows.value(dateColumn), withTime ? &time : nullptr));
        if (p < 0 || t < 0) continue;
        const db::Value value = rows.value(valColumn);
        // Non-numeric values leave the element at the missing value. A later row for the same
        // location, parameter and time overwrites an earlier one, and both are counted.
        if (!isNumeric(value)) continue;
        values.values[valueOffset(values, l, p, t)] = static_cast<float>(numberOf(value));
        ++count;
    }
    // count counts values stored, so 24 (no data) is returned only when not one value was written.
    return count == 0 ? kydNoDataForCombination : kydOkay;
}

KydError TableReader::funGetValMDB_Par(const ValueSelection& selection, ValueArray& values,
                                       const TableSource& source, const std::string& locField,
                                       const std::string& dateField, const std::string& timeField) {
    values = makeValueArray(static_cast<std::int32_t>(selection.loc.size()),
                            static_cast<std::int32_t>(selection.par.size()),
                            static_cast<std::int32_t>(selection.julians.size()), missing_);
    std::vector<std::string> columns;
    std::vector<std::size_t> parOfColumn;
    // Only parameters marked as value columns are queried; parOfColumn maps each queried column
    // back to its position in selection.par.
    valueColumns(selection.par, selection.parColumn, columns, parOfColumn);
    if (emptySelection(selection) || columns.empty()) return kydNoDataForCombination;

    OpenTable table(engine_, source);
    const FieldKinds kinds = probeFields(table, source.table, locField, timeField);
    ConditionItems items;
    // There is no parameter condition here, because the parameters are the table's columns.
    items.allLoc = selection.allLoc;
    items.allTim = selection.allTim;
    for (const std::string& name : selection.loc)
        items.locations.push_back(locationItem(name, kinds.locationIsText));
    addTimeItems(items, selection.julians, timeField, kinds.timeIsDate);

    db::Recordset& rows = table.open(
        matrixParStatement(source.table, locField, dateField, timeField, columns, items));
    const std::size_t locColumn = fieldIndex(rows, locField);
    const std::size_t dateColumn = fieldIndex(rows, dateField);
    const bool withTime = !timeField.empty();
    const std::size_t timeColumn = withTime ? fieldIndex(rows, timeField) : 0;
    std::vector<std::size_t> valueColumnsAt;
    // The positions of the value columns are found once, before the loop over the rows.
    for (const std::string& column : columns) valueColumnsAt.push_back(fieldIndex(rows, column));

    const LocationOfRow locations(selection.loc, kinds.locationIsText, "funGetValMDB_Par");
    const TimeMatcher times(linearDaysOf(selection.julians), timDif_);
    std::int64_t count = 0;
    for (; !rows.eof(); rows.moveNext()) {
        const std::int32_t l = locations.find(rows.value(locColumn));
        if (l < 0) continue;
        const db::Value time = withTime ? rows.value(timeColumn) : db::Value::null();
        const std::int32_t t =
            times.find(recordTime(rows.value(dateColumn), withTime ? &time : nullptr));
        if (t < 0) continue;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const db::Value value = rows.value(valueColumnsAt[c]);
            // Null cells are skipped, but a non-Null text that is not a number throws "Type
            // mismatch" through numberOf, unlike funGetValMDB, which skips it.
            if (value.isNull()) continue;
            values.values[valueOffset(values, l, parOfColumn[c], t)] =
                static_cast<float>(numberOf(value));
            ++count;
        }
    }
    return count == 0 ? kydNoDataForCombination : kydOkay;
}

KydError TableReader::funGetValMDB_Loc(const ValueSelection& selection, ValueArray& values,
                                       const TableSource& source, const std::string& parField,
                                       const std::string& dateField, const std::string& timeField) {
    values = makeValueArray(static_cast<std::int32_t>(selection.loc.size()),
                            static_cast<std::int32_t>(selection.par.size()),
                            static_cast<std::int32_t>(selection.julians.size()), missing_);
    std::vector<std::string> columns;
    std::vector<std::size_t> locOfColumn;
    valueColumns(selection.loc, selection.locColumn, columns, locOfColumn);
    if (emptySelection(selection) || columns.empty()) return kydNoDataForCombination;

    OpenTable table(engine_, source);
    // The location field is passed as empty because locations are columns here; only the time
    // field's type matters.
    const FieldKinds kinds = probeFields(table, source.table, "", timeField);
    ConditionItems items;
    items.allPar = selection.allPar;
    items.allTim = selection.allTim;
    for (const std::string& name : selection.par) items.parameters.push_back(quoteText(name));
    addTimeItems(items, selection.julians, timeField, kinds.timeIsDate);

    db::Recordset& rows = table.open(
        matrixLocStatement(source.table, parField, dateField, timeField, columns, items));
    const std::size_t parColumn = fieldIndex(rows, parField);
    const std::size_t dateColumn = fieldIndex(rows, dateField);
    const bool withTime = !timeField.empty();
    const std::size_t timeColumn = withTime ? fieldIndex(rows, timeField) : 0;
    std::vector<std::size_t> valueColumnsAt;
    for (const std::string& column : columns) valueColumnsAt.push_back(fieldIndex(rows, column));

    const LastNameIndex parameters(selection.par);
    const TimeMatcher times(linearDaysOf(selection.julians), timDif_);
    std::int64_t count = 0;
    for (; !rows.eof(); rows.moveNext()) {
        const std::int32_t p = parameters.find(nameOf(rows.value(parColumn)));
        const db::Value time = withTime ? rows.value(timeColumn) : db::Value::null();
        const std::int32_t t =
            times.find(recordTime(rows.value(dateColumn), withTime ? &time : nullptr));
        if (p < 0 || t < 0) continue;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const db::Value value = rows.value(valueColumnsAt[c]);
            if (value.isNull()) continue;
            // locOfColumn sends each column's value to its location's position in the selection.
            values.values[valueOffset(values, locOfColumn[c], p, t)] =
                static_cast<float>(numberOf(value));
            ++count;
        }
    }
    return count == 0 ? kydNoDataForCombination : kydOkay;
}

}  // namespace kyd::dataset
