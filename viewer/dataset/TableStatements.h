// The statements the table readers send to the table database, built as plain
// text. Names go between square brackets ("]" written "]]"); texts between
// double quotes (a quote written twice), so that every name and text, whatever
// characters it holds, stands for itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kyd::dataset {

// "[name]" with every "]" doubled.
std::string bracketName(std::string_view name);
// "\"text\"" with every double quote doubled.
std::string quoteText(std::string_view text);

// SELECT DISTINCT [field] FROM [table]; (sorted: ... ORDER BY [field];)
std::string distinctStatement(std::string_view table, std::string_view field, bool sorted);
// SELECT DISTINCT [date],[time] FROM [table]; or, without a time field, SELECT DISTINCT [date] ...
std::string timeListStatement(std::string_view table, std::string_view dateField,
                              std::string_view timeField);
// SELECT * FROM [table]; the statement that tells the types of a table's fields.
std::string probeStatement(std::string_view table);

// Condition items, one list per dimension; a list is used only when its
// dimension is not wholly selected. With a time field and time items, rows
// whose time of day is one of them or empty pass; times empty: no time-of-day
// condition.
struct ConditionItems {
    std::vector<std::string> parameters;
    std::vector<std::string> locations;
    std::vector<std::string> dates;
    std::vector<std::string> times;
    bool allPar = true;
    bool allLoc = true;
    bool allTim = true;
};

// A selected time (a date value) as a date item: #yyyy/mm/dd#, or with
// withTimeOfDay #yyyy/mm/dd hh:mm:ss#.
std::string dateItem(double dateValue, bool withTimeOfDay);
// The time of day of a date value as hours * 100 + minutes ("0", "1230").
std::string timeOfDayItem(double dateValue);
// A location as a condition item: quoted for a text field; for a numeric
// field the name as it stands when it is a number, else quoted.
std::string locationItem(std::string_view name, bool textField);

// One value per row ("TABULAR").
std::string tabularStatement(std::string_view table, std::string_view parField,
                             std::string_view locField, std::string_view dateField,
                             std::string_view timeField, std::string_view valField,
                             const ConditionItems& items);
// One row per location and time, one column per parameter ("MATRIXPAR").
std::string matrixParStatement(std::string_view table, std::string_view locField,
                               std::string_view dateField, std::string_view timeField,
                               const std::vector<std::string>& columns,
                               const ConditionItems& items);
// One row per parameter and time, one column per location ("MATRIXLOC").
std::string matrixLocStatement(std::string_view table, std::string_view parField,
                               std::string_view dateField, std::string_view timeField,
                               const std::vector<std::string>& columns,
                               const ConditionItems& items);

}  // namespace kyd::dataset
