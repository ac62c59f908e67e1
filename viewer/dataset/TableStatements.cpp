// The statements of the table readers.
#include "viewer/dataset/TableStatements.h"

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateValue.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/plt/AnsiText.h"

namespace kyd::dataset {

namespace {

// Copies text, writing each occurrence of c twice: "a]b" with ']' gives "a]]b". The reserve covers
// up to two doublings; more just grow the string.
std::string doubled(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char x : text) {
        out += x;
        if (x == c) out += c;
    }
    return out;
}

// "([field] IN (a,b,c)) " style list: items joined by ",", then the closing text.
std::string inList(std::string_view field, const std::vector<std::string>& items,
                   std::string_view closing) {
    // Items are written as given, not quoted; the closing text follows the last item, e.g. items
    // {1,2} with "))" give "([f] IN (1,2))".
    std::string s = "(" + bracketName(field) + " IN (";
    for (std::size_t i = 0; i < items.size(); ++i) {
        s += items[i];
        s += i + 1 < items.size() ? std::string_view(",") : closing;
    }
    // With no items the closing text still comes, giving "([f] IN ())".
    if (items.empty()) s += closing;
    return s;
}

// The date condition, with the time-of-day condition when there are time items.
std::string timeCondition(std::string_view dateField, std::string_view timeField,
                          const ConditionItems& items) {
    std::string s = inList(dateField, items.dates, "))");
    if (!timeField.empty() && !items.times.empty()) {
        // A row without a time of day counts at midnight: it passes to be matched by its date.
        const std::string time = bracketName(timeField);
        // With times {0,1230} this appends " AND ( [t] IN (0,1230) OR [t] IS NULL)", whose outer
        // parenthesis keeps the OR inside the AND.
        s += " AND ( " + time + " IN (";
        for (std::size_t i = 0; i < items.times.size(); ++i)
            s += items.times[i] + (i + 1 < items.times.size() ? "," : ")");
        s += " OR " + time + " IS NULL)";
    }
    return s;
}

std::string selectList(std::string_view first, std::string_view dateField,
                       const std::vector<std::string>& columns, std::string_view timeField) {
    // The first field and the date come first, then one bracketed name per column, and the time
    // field last when there is one.
    std::string s = "SELECT DISTINCT " + bracketName(first) + ", " + bracketName(dateField);
    for (const std::string& column : columns) s += ", " + bracketName(column);
    if (!timeField.empty()) s += ", " + bracketName(timeField);
    return s;
}

}  // namespace

std::string bracketName(std::string_view name) { return "[" + doubled(name, ']') + "]"; }

std::string quoteText(std::string_view text) { return "\"" + doubled(text, '"') + "\""; }

std::string distinctStatement(std::string_view table, std::string_view field, bool sorted) {
    std::string s = "SELECT DISTINCT " + bracketName(field) + " FROM " + bracketName(table);
    // Without sorting the database chooses the row order.
    if (sorted) s += " ORDER BY " + bracketName(field);
    return s + ";";
}

std::string timeListStatement(std::string_view table, std::string_view dateField,
                              std::string_view timeField) {
    std::string s = "SELECT DISTINCT " + bracketName(dateField);
    if (!timeField.empty()) s += "," + bracketName(timeField);
    return s + " FROM " + bracketName(table) + ";";
}

std::string probeStatement(std::string_view table) {
    return "SELECT * FROM " + bracketName(table) + ";";
}

std::string dateItem(double dateValue, bool withTimeOfDay) {
    // Date items are wrapped in '#'; withTimeOfDay adds hours, minutes and seconds to the format.
    return "#" +
           platform::runtime::formatDate(
               dateValue, withTimeOfDay ? "yyyy\\/mm\\/dd hh:mm:ss" : "yyyy\\/mm\\/dd") +
           "#";
}

std::string timeOfDayItem(double dateValue) {
    const platform::runtime::DateParts parts = platform::runtime::splitDate(dateValue);
    // Seconds are dropped: 12:30:45 gives "1230", and midnight gives "0", with no leading zeros.
    return std::to_string(parts.hour * 100 + parts.minute);
}

std::string locationItem(std::string_view name, bool textField) {
    // Only a numeric field gets a bare item, and only when the trimmed name passes strictNumber: "
    // 42 " gives 42, while a name that fails is quoted untrimmed.
    if (!textField) {
        const std::string bare = plt::trimBlanks(name);
        if (strictNumber(bare)) return bare;
    }
    return quoteText(name);
}

std::string tabularStatement(std::string_view table, std::string_view parField,
                             std::string_view locField, std::string_view dateField,
                             std::string_view timeField, std::string_view valField,
                             const ConditionItems& items) {
    std::string s = "SELECT DISTINCT " + bracketName(parField) + ", " + bracketName(locField) +
                    ", " + bracketName(dateField) + ", ";
    if (!timeField.empty()) s += bracketName(timeField) + ", ";
    s += bracketName(valField) + " FROM " + bracketName(table) + " ";
    // WHERE appears only when at least one dimension is restricted; each list's closing ")) " ends
    // in a space so "AND " can follow directly.
    if (!items.allPar || !items.allLoc || !items.allTim) s += "WHERE ";
    if (!items.allPar) {
        s += inList(parField, items.parameters, ")) ");
        // AND is written only when a later condition follows, so the clause never ends on a
        // dangling AND.
        if (!items.allLoc || !items.allTim) s += "AND ";
    }
    if (!items.allLoc) {
        s += inList(locField, items.locations, ")) ");
        if (!items.allTim) s += "AND ";
    }
    if (!items.allTim) s += timeCondition(dateField, timeField, items);
    // Rows come back ordered by location.
    return s + "ORDER BY " + bracketName(locField) + ";";
}

std::string matrixParStatement(std::string_view table, std::string_view locField,
                               std::string_view dateField, std::string_view timeField,
                               const std::vector<std::string>& columns,
                               const ConditionItems& items) {
    std::string s =
        selectList(locField, dateField, columns, timeField) + " FROM " + bracketName(table);
    // Here the keywords carry their own spaces, so " AND " after the closing ")) " gives a double
    // space, which SQL whitespace rules ignore.
    if (!items.allLoc || !items.allTim) s += " WHERE ";
    if (!items.allLoc) {
        s += inList(locField, items.locations, ")) ");
        if (!items.allTim) s += " AND ";
    }
    if (!items.allTim) s += timeCondition(dateField, timeField, items);
    return s + " ORDER BY " + bracketName(locField) + ";";
}

std::string matrixLocStatement(std::string_view table, std::string_view parField,
                               std::string_view dateField, std::string_view timeField,
                               const std::vector<std::string>& columns,
                               const ConditionItems& items) {
    std::string s =
        selectList(parField, dateField, columns, timeField) + " FROM " + bracketName(table);
    // Only parameters and times can restrict this statement, since the locations are its columns.
    if (!items.allPar || !items.allTim) s += " WHERE ";
    if (!items.allPar) {
        s += inList(parField, items.parameters, ")) ");
        if (!items.allTim) s += " AND ";
    }
    if (!items.allTim) s += timeCondition(dateField, timeField, items);
    // Unlike the other two statements, no ORDER BY is added.
    return s + ";";
}

}  // namespace kyd::dataset
