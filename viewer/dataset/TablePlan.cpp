// The export table's definition and the key values of its rows.
#include "viewer/dataset/TablePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "platform/runtime/DateValue.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/ExportFieldNames.h"

namespace kyd::dataset {

namespace db = platform::tabledb;

namespace {

// Text fields are capped at 255 characters, or at 254 for dBase tables; planTable picks the cap by
// its dBase flag and applies it in textWidth.
constexpr int kMaxTextWidth = 255;
constexpr int kMaxDbaseTextWidth = 254;

// The location name as a 32-bit integer, rounded as the classic conversion did.
std::int32_t locationNumber(const std::string& name) {
    // strictNumber yields no value for a text that is not a number; that case and an infinite
    // number are both reported as a type mismatch.
    const auto number = strictNumber(name);
    if (!number || !std::isfinite(*number))
        throw std::runtime_error("Type mismatch: the location '" + name + "' is not a number");
    // nearbyint rounds in the current rounding mode, which by default sends halves to even: "2.5"
    // gives 2 and "3.5" gives 4.
    const double rounded = std::nearbyint(*number);
    // The range check comes after rounding, so "2147483647.4" rounds to 2147483647 and is
    // accepted, while "2147483648" is an overflow.
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("Overflow: the location '" + name +
                                 "' is too large for a location number");
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

TablePlan planTable(const ExportTable& target, const ExportSelection& data, bool dBase) {
    // Fields, roles and columns start empty; add appends to all three together, so their positions
    // stay parallel.
    TablePlan plan{tableLayoutOf(target.layout), {}, {}, {}};
    const int maxWidth = dBase ? kMaxDbaseTextWidth : kMaxTextWidth;
    auto textWidth = [&](const StringList& names) {
        return std::min(funTextFieldWidth(names.items), maxWidth);
    };
    std::vector<db::FieldDef>& fields = plan.def.fields;
    // Fields that are not matrix columns get column -1.
    auto add = [&](db::FieldDef field, FieldRole role, std::int32_t column = -1) {
        fields.push_back(std::move(field));
        plan.roles.push_back(role);
        plan.columns.push_back(column);
    };
    plan.def.name = target.table;
    // A MatrixPar table has no parameter field because its parameters are the value columns;
    // MatrixLoc likewise drops the location field.
    if (plan.layout != TableLayout::MatrixPar)
        add({target.fieldPar, db::FieldType::Text, textWidth(data.strPar)}, FieldRole::Par);
    if (plan.layout != TableLayout::MatrixLoc) {
        if (target.numericLocationIds)
            add({target.fieldLoc, db::FieldType::Long, 0}, FieldRole::Loc);
        else
            add({target.fieldLoc, db::FieldType::Text, textWidth(data.strLoc)}, FieldRole::Loc);
    }
    add({target.fieldDat, db::FieldType::Date, 0}, FieldRole::Date);
    if (!target.fieldTim.empty())
        add({target.fieldTim, db::FieldType::Integer, 0}, FieldRole::Time);
    if (plan.layout == TableLayout::Tabular) {
        add({target.fieldVal, db::FieldType::Single, 0}, FieldRole::Value);
        return plan;
    }
    // Field names ignore case: a column is kept apart from the fixed fields and
    // from the other columns (two parameters may share a name).
    std::vector<std::string> used;
    std::unordered_set<std::string> taken;
    for (const db::FieldDef& field : fields) {
        used.push_back(base::toUpper(field.name));
        taken.insert(used.back());
    }
    const StringList& names = plan.layout == TableLayout::MatrixPar ? data.strPar : data.strLoc;
    std::int32_t position = 0;
    for (const std::string& name : names.items) {
        std::string column;
        if (dBase) {
            column = funFieldName(dBase, name, used, position);
        } else {
            column = name;
            // The suffix is always built from the original name: if "TEMP" and "TEMP_2" are taken,
            // the loop tries "temp_2" and then settles on "temp_3".
            for (int n = 2; taken.count(base::toUpper(column)) != 0; ++n)
                column = name + "_" + std::to_string(n);
        }
        used.push_back(base::toUpper(column));
        taken.insert(used.back());
        // position counts every selected name, so the Nth column maps to the Nth parameter or
        // location.
        add({std::move(column), db::FieldType::Single, 0}, FieldRole::Column, position++);
    }
    return plan;
}

TableKeys tableKeys(const ExportTable& target, const ExportSelection& data) {
    const bool timeField = !target.fieldTim.empty();
    TableKeys keys;
    for (std::int32_t t = 0; t < data.nTim(); ++t) {
        const double date = data.timeDate(t);
        const platform::runtime::DateParts parts = platform::runtime::splitDate(date);
        keys.dates.push_back(
            timeField ? platform::runtime::dateSerial(parts.year, parts.month, parts.day) : date);
        keys.hhmm.push_back(parts.hour * 100 + parts.minute);
    }
    // Without numeric location ids, locationIds stays empty.
    if (target.numericLocationIds)
        for (const std::string& name : data.strLoc.items)
            keys.locationIds.push_back(locationNumber(name));
    return keys;
}

}  // namespace kyd::dataset
