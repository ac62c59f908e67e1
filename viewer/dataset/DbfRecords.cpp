// Appending the records of a dBase export table.
#include "viewer/dataset/DbfRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <variant>

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbfFile.h"
#include "platform/tabledb/FieldTypes.h"
#include "platform/text/Cp1252.h"
#include "viewer/dataset/ReplacementFile.h"

namespace kyd::dataset {

namespace db = platform::tabledb;

namespace {

// This mark follows the last record.
constexpr char kEndOfFile = 0x1A;

// The dBase header stores its lengths as little-endian 16-bit numbers.
std::uint32_t u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

[[noreturn]] void overflow(const db::DbfField& f) {
    // It is thrown as the table database's DbError, so callers handle it like that database's own
    // refusals.
    throw db::DbError(3349, "Numeric field overflow (field '" + f.def.name + "').");
}

// The text of a number in a field without decimals, as the table database writes it.
std::string wholeNumberText(const db::DbfField& f, double v) {
    char buffer[64];
    // nearbyint rounds by the current rounding mode, which is to nearest-even by default: 2.5
    // gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    // A rounded -0.0 is replaced by 0.0 so that "-0" is never written.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, r == 0.0 ? 0.0 : r,
                                       std::chars_format::fixed, 0);
    const std::string text(buffer, written.ptr);
    // A text wider than the field is an overflow: 123456 in a field of width 5 throws.
    if (written.ec != std::errc() || static_cast<int>(text.size()) > f.width) overflow(f);
    return text;
}

// A key field's bytes for the value, as the table database stores it: texts in
// the code page, cut to the field and left-aligned; whole numbers
// right-aligned; dates as yyyymmdd. Throws its DbError for a value the field
// cannot take.
std::string keyText(const db::DbfField& f, const db::Value& value) {
    // The value is converted as the field definition asks; a value the field cannot take throws
    // DbError from here.
    const db::StoredValue stored = db::toStored(value, f.def);
    std::string field(static_cast<std::size_t>(f.width), ' ');
    // An empty stored value leaves the whole field blank.
    if (std::holds_alternative<std::monostate>(stored)) return field;
    std::string text;
    bool right = false;
    switch (f.type) {
        case 'C':
            if (const auto* s = std::get_if<std::string>(&stored))
                text = platform::text::utf8ToCp1252(*s);
            // The text is cut after its conversion to the single-byte code page, so the cut counts
            // characters and never splits one.
            text.resize(std::min(text.size(), field.size()));
            break;
        case 'N':
        case 'F': {
            if (f.decimals != 0)
                throw std::runtime_error("Internal error: the key field '" + f.def.name +
                                         "' has decimals");
            const auto* n = std::get_if<std::int64_t>(&stored);
            const auto* d = std::get_if<double>(&stored);
            // A whole number or a double is formatted; any other stored kind becomes 0.
            text = wholeNumberText(f, n ? static_cast<double>(*n) : d ? *d : 0.0);
            right = true;
            break;
        }
        case 'D': {
            const auto* d = std::get_if<double>(&stored);
            // The stored date value is turned into a calendar day; a missing double counts as 0.
            const auto t =
                db::dates::civilFromMilliseconds(db::dates::linearToMilliseconds(d ? *d : 0.0));
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year, t.month, t.day);
            text = buffer;
            break;
        }
        default:
            throw std::runtime_error("Internal error: the key field '" + f.def.name +
                                     "' has type " + f.type);
    }
    // Numbers end at the field's right edge and other texts start at its left, with blanks filling
    // the rest: "42" in width 5 gives "   42".
    field.replace(right ? field.size() - text.size() : 0, text.size(), text);
    return field;
}

// Value v, not missing, in a field of decimals: the shortest text that reads
// back as the same float, right-aligned (values are floats; the field holds
// any of them).
inline void putValue(char* field, std::size_t width, float v) {
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float.
    const auto written = std::to_chars(text, text + sizeof text, v);
    const auto size = static_cast<std::size_t>(written.ptr - text);
    if (size > width) throw std::runtime_error("Internal error: a value wider than its field");
    std::memset(field, ' ', width - size);
    std::memcpy(field + width - size, text, size);
}

}  // namespace

DbfRecords::DbfRecords(const std::filesystem::path& file, const TablePlan& plan,
                       const TableKeys& keys, const ExportSelection& data)
    : data_(data), out_(file) {
    std::vector<db::DbfField> fields;
    {
        // The reader lives only in this block and supplies the field layout and the header check.
        const db::DbfReader reader(file);  // checks the header
        fields = reader.fields();
    }
    // The plan's roles and columns are read by field position, so their counts must equal the
    // file's field count.
    if (fields.size() != plan.roles.size())
        throw std::runtime_error("Internal error: the table file '" + file.string() +
                                 "' does not have the fields of the table");
    // Each key text is made once per parameter, location or time step. A DbError is stored instead
    // of thrown, so a key the field cannot hold fails only in a record that uses it.
    auto keyTexts = [&](KeyTexts& out, const db::DbfField& f, std::size_t count, auto valueOf) {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                out.texts.push_back(keyText(f, valueOf(i)));
                // An empty exception_ptr marks success and keeps faults as long as texts.
                out.faults.emplace_back();
            } catch (const db::DbError&) {
                out.texts.emplace_back();
                out.faults.push_back(std::current_exception());
            }
        }
    };
    const std::size_t nPar = static_cast<std::size_t>(data.nPar());
    const std::size_t nLoc = static_cast<std::size_t>(data.nLoc());
    const std::size_t nTim = static_cast<std::size_t>(data.nTim());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const db::DbfField& f = fields[i];
        const FieldRole role = plan.roles[i];
        slots_.push_back({role, plan.columns[i], static_cast<std::size_t>(f.offset),
                          static_cast<std::size_t>(f.width)});
        switch (role) {
            case FieldRole::Par:
                keyTexts(par_, f, nPar,
                         [&](std::size_t p) { return db::Value::fromText(data.strPar.items[p]); });
                break;
            case FieldRole::Loc:
                keyTexts(loc_, f, nLoc, [&](std::size_t l) {
                    // Locations are keyed by their identifiers when the keys supply them, and
                    // otherwise by their names.
                    return keys.locationIds.empty() ? db::Value::fromText(data.strLoc.items[l])
                                                    : db::Value::fromNumber(keys.locationIds[l]);
                });
                break;
            case FieldRole::Date:
                keyTexts(date_, f, nTim,
                         [&](std::size_t t) { return db::Value::fromDate(keys.dates[t]); });
                break;
            case FieldRole::Time:
                keyTexts(time_, f, nTim,
                         [&](std::size_t t) { return db::Value::fromNumber(keys.hhmm[t]); });
                break;
            case FieldRole::Value:
            case FieldRole::Column:
                // putValue writes the shortest float text, at most 15 characters as in
                // "-1.23456789e-38", so a narrower field or one without decimals could not hold
                // every value.
                if (f.decimals == 0 || f.width < 15)
                    throw std::runtime_error("Internal error: the value field '" + f.def.name +
                                             "' cannot hold every float");
                break;
        }
    }

    // The header as the table database wrote it, rewritten as the file's start.
    std::ifstream in(file, std::ios::binary);
    // Bytes 8-9 of the first 32 give the header length and bytes 10-11 the record length; the
    // remaining header bytes are read next.
    std::string header(32, '\0');
    if (in.read(header.data(), 32)) {
        const auto* head = reinterpret_cast<const unsigned char*>(header.data());
        headerLength_ = u16(head + 8);
        recordLength_ = u16(head + 10);
        // The header string never shrinks below the 32 bytes already read; a header length under
        // 32 is refused just after.
        header.resize(std::max<std::size_t>(headerLength_, 32));
        in.read(header.data() + 32, static_cast<std::streamsize>(header.size() - 32));
    }
    // A failed read of either part leaves the stream failed, so a header cut short anywhere lands
    // here.
    if (!in || headerLength_ < 32)
        throw std::runtime_error(fileErrorText("Cannot read", file, "the header is cut short"));
    // The header goes to the output first, so the records follow it directly.
    std::memcpy(out_.reserve(headerLength_), header.data(), headerLength_);
    out_.commit(headerLength_);
}

void DbfRecords::format(const TableRow& row, char* record) const {
    // The deletion mark is a blank, meaning the record is live.
    record[0] = ' ';  // not deleted
    for (const Slot& s : slots_) {
        char* field = record + s.offset;
        switch (s.role) {
            case FieldRole::Par:
                // at rethrows the stored DbError when this parameter's key could not be stored.
                std::memcpy(field, par_.at(row.par), s.width);
                break;
            case FieldRole::Loc:
                std::memcpy(field, loc_.at(row.loc), s.width);
                break;
            case FieldRole::Date:
                std::memcpy(field, date_.at(row.tim), s.width);
                break;
            case FieldRole::Time:
                std::memcpy(field, time_.at(row.tim), s.width);
                break;
            case FieldRole::Value:
                // The single value field takes the row's first value.
                putValue(field, s.width, row.values[0]);
                break;
            case FieldRole::Column: {
                // Columns of one row lie stride apart: column 2 with stride 3 reads values[6]. A
                // missing value leaves the field blank.
                const float v = row.values[static_cast<std::size_t>(s.column) * row.stride];
                if (data_.isMissing(v))
                    std::memset(field, ' ', s.width);
                else
                    putValue(field, s.width, v);
                break;
            }
        }
    }
}

void DbfRecords::finish() {
    // Without records no end mark is written and the header is left as the table database wrote
    // it.
    if (records_ == 0) return out_.finish();
    *out_.reserve(1) = kEndOfFile;
    out_.commit(1);
    // The date of the last change (years since 1900, month, day) and the record count.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    unsigned char head[7] = {};
    // localtime_r fills the caller's own tm instead of a shared one.
    if (!localtime_r(&now, &local))
        throw std::runtime_error("Cannot tell today's date for the dBase table");
    // tm_year already counts years since 1900, as the dBase header byte does.
    head[0] = static_cast<unsigned char>(local.tm_year);
    head[1] = static_cast<unsigned char>(local.tm_mon + 1);
    head[2] = static_cast<unsigned char>(local.tm_mday);
    // The record count is stored little-endian in four bytes: 300 gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) head[3 + i] = static_cast<unsigned char>(records_ >> (8 * i));
    // Header bytes 1-7 hold the date of the last change and the record count.
    out_.finish(1, head, sizeof head);
}

}  // namespace kyd::dataset
