// dBase table files through shapelib's DBF routines, with the header checked first.
#include "platform/tabledb/DbfFile.h"

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/StoreDatabase.h"
#include "platform/text/Cp1252.h"

#include <shapefil.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

namespace kyd::platform::tabledb {

namespace {

// shapelib reports problems through a hook; they surface as our own errors instead.
void silentError(const char*) {}

// Every shapelib call here uses these hooks: the library's default file routines with its error
// messages silenced.
SAHooks quietHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = silentError;
    return hooks;
}

// Every damage report becomes 3343, with the reason in parentheses after the path.
[[noreturn]] void damaged(const std::filesystem::path& file, const std::string& why) {
    errors::unrecognizedFormatError(file.string(), "(" + why + ")");
}

// Little-endian reads; the top byte is widened before its shift so a set high bit never passes
// through a signed int. E.g. bytes 0x10 0x27 0x00 0x00 give 10000.
std::uint32_t u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Numeric fields without decimals get the narrowest whole type: N(6,0) gives Integer, N(10,0)
// Long, N(12,0) or N(8,2) Double; a C field wider than 255 becomes Memo.
FieldDef fieldDefOf(const std::string& name, char type, int width, int decimals) {
    FieldDef f;
    f.name = name;
    switch (type) {
        case 'C': f.type = width <= 255 ? FieldType::Text : FieldType::Memo; break;
        case 'N': case 'F':
            if (decimals == 0 && width <= 6) f.type = FieldType::Integer;
            else if (decimals == 0 && width <= 11) f.type = FieldType::Long;
            else f.type = FieldType::Double;
            break;
        case 'D': f.type = FieldType::Date; break;
        case 'L': f.type = FieldType::Boolean; break;
        case 'M': f.type = FieldType::Memo; break;
        default: f.type = width <= 255 ? FieldType::Text : FieldType::Memo; break;
    }
    f.size = fieldSize(f.type, width);
    return f;
}

struct Header {
    std::vector<DbfField> fields;
    std::size_t records = 0;
    std::size_t recordLength = 0;
};

// Field names stay as the file's bytes; the reader decodes them.
Header readHeader(const std::filesystem::path& file) {
    std::error_code ec;
    // The size is kept to check the header length and to cut the record count to what the file
    // holds.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) errors::raise(errors::cannotOpen, "The database engine cannot open the file '" + file.string() + "'.");
    std::ifstream in(file, std::ios::binary);
    if (!in) errors::raise(errors::cannotOpen, "The database engine cannot open the file '" + file.string() + "'.");
    unsigned char head[32];
    if (size < 32 || !in.read(reinterpret_cast<char*>(head), 32)) damaged(file, "the file is too short");
    static const unsigned char versions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                             0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    if (std::memchr(versions, head[0], sizeof versions) == nullptr) damaged(file, "not a dBase table");
    Header h;
    h.records = u32(head + 4);
    const std::size_t headerLength = u16(head + 8);
    h.recordLength = u16(head + 10);
    // A header of 32 bytes or less leaves no room for descriptors, and one longer than the file
    // cannot be read.
    if (headerLength < 33 || headerLength > size) damaged(file, "bad header length");
    if (h.recordLength < 2) damaged(file, "bad record length");
    // Everything between the 32-byte main header and the header length: the field descriptors and
    // their terminator.
    std::vector<unsigned char> desc(headerLength - 32);
    if (!in.read(reinterpret_cast<char*>(desc.data()), static_cast<std::streamsize>(desc.size())))
        damaged(file, "the header is cut short");
    int offset = 1;
    // Descriptors are 32 bytes each; the loop stops at a 0x0D byte or when less than a whole
    // descriptor is left.
    for (std::size_t pos = 0; pos + 32 <= desc.size() && desc[pos] != 0x0D; pos += 32) {
        const unsigned char* d = desc.data() + pos;
        std::string raw;
        // The name takes at most 11 bytes and ends at the first zero byte.
        for (int k = 0; k < 11 && d[k] != 0; ++k) raw += static_cast<char>(d[k]);
        while (!raw.empty() && raw.back() == ' ') raw.pop_back();
        if (raw.empty()) damaged(file, "a field without a name");
        for (const char c : raw)
            if (static_cast<unsigned char>(c) < 0x20) damaged(file, "a field name with control characters");
        const char type = static_cast<char>(d[11]);
        // Type letters are accepted in either case, plus '@' and '+', and are stored uppercased
        // below; any other byte counts as damage.
        if (!std::isalpha(static_cast<unsigned char>(type)) && type != '@' && type != '+')
            damaged(file, "unknown field type");
        int width = d[16];
        int decimals = d[17];
        // In a C field the decimals byte serves as the high byte of the width: width byte 16 with
        // decimals byte 1 gives 272, which fieldDefOf turns into Memo.
        if (type == 'C') {
            width += decimals * 256;
            decimals = 0;
        }
        if (width == 0) damaged(file, "a field of width 0");
        DbfField f;
        const std::string& name = raw;
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
        f.width = width;
        f.decimals = decimals;
        // Offsets start at 1 because byte 0 of each record is the deletion flag.
        f.offset = offset;
        f.def = fieldDefOf(name, f.type, width, decimals);
        // Repeated names are found ignoring case, so "Name" and "NAME" in one file are damage.
        for (const auto& other : h.fields)
            if (sameName(other.def.name, name)) damaged(file, "the field name '" + name + "' is repeated");
        offset += width;
        h.fields.push_back(std::move(f));
    }
    if (h.fields.empty()) damaged(file, "the table has no fields");
    if (static_cast<std::size_t>(offset) > h.recordLength) damaged(file, "the fields do not fit the record");
    // The count is cut to the whole records that fit after the header: a header claiming 1000
    // records in a file with room for 40 gives 40.
    const std::size_t available = (size - headerLength) / h.recordLength;
    if (h.records > available) h.records = available;
    return h;
}

bool isUtf8CodePage(const char* codePage) {
    if (!codePage) return false;
    std::string cp;
    for (const char* p = codePage; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) cp += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // Only letters and digits are compared, uppercased, so "utf-8", "UTF8" and "cp65001" all count
    // as UTF-8.
    return cp == "UTF8" || cp == "65001" || cp == "CP65001";
}

DBFHandle openHandle(const std::filesystem::path& file, const char* access) {
    SAHooks hooks = quietHooks();
    DBFHandle handle = DBFOpenLL(file.string().c_str(), access, &hooks);
    if (!handle) damaged(file, "the table cannot be read");
    return handle;
}

// Marks the table as changed today.
void stampToday(DBFHandle handle) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_mon counts from 0, hence the added one; when localtime_r fails the date is left as the
    // library has it.
    if (localtime_r(&now, &local)) DBFSetLastModifiedDate(handle, local.tm_year, local.tm_mon + 1, local.tm_mday);
}

// Spaces and zero bytes are both padding and are cut from both ends.
std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\0')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
    return std::string(s.substr(a, b - a));
}

StoredValue decode(const DbfField& f, std::string_view raw, bool utf8) {
    switch (f.type) {
        case 'C': {
            std::string s(raw);
            while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
            if (s.empty()) return std::monostate{};
            return utf8 ? s : platform::text::cp1252ToUtf8(s);
        }
        case 'N': case 'F': {
            const std::string s = trim(raw);
            if (s.empty()) return std::monostate{};
            const auto n = parseNumber(s);
            if (!n) return std::monostate{};
            // Whole numbers in Integer or Long fields come back as int64, anything else as double:
            // "   42" gives 42 and "4.5" gives 4.5; magnitudes of 9e15 and more stay double.
            if ((f.def.type == FieldType::Integer || f.def.type == FieldType::Long) && std::nearbyint(*n) == *n &&
                std::fabs(*n) < 9.0e15)
                return static_cast<std::int64_t>(*n);
            return *n;
        }
        case 'D': {
            const std::string s = trim(raw);
            // A date must be exactly eight digits, year then month then day; when storageFromCivil
            // gives nothing for them the value is Null.
            if (s.size() != 8) return std::monostate{};
            for (const char c : s)
                if (!std::isdigit(static_cast<unsigned char>(c))) return std::monostate{};
            dates::CivilTime t;
            t.year = std::stoi(s.substr(0, 4));
            t.month = std::stoi(s.substr(4, 2));
            t.day = std::stoi(s.substr(6, 2));
            if (const auto d = dates::storageFromCivil(t)) return *d;
            return std::monostate{};
        }
        case 'L': {
            const std::string s = trim(raw);
            if (s.empty()) return std::monostate{};
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
            // True is stored as -1 and false as 0; '?' or any other letter gives Null.
            if (c == 'T' || c == 'Y') return std::int64_t{-1};
            if (c == 'F' || c == 'N') return std::int64_t{0};
            return std::monostate{};
        }
        case 'M':
            // Memo text lives in a separate file that is never opened here, so every memo reads as
            // Null.
            return std::monostate{};
        default: {
            const std::string s = trim(raw);
            if (s.empty()) return std::monostate{};
            return utf8 ? s : platform::text::cp1252ToUtf8(s);
        }
    }
}

}  // namespace

DbfReader::DbfReader(const std::filesystem::path& file) : file_(file) {
    // The header is checked by this code first, so a file the library could mishandle is reported
    // as damage instead.
    Header h = readHeader(file);  // before the library sees the file
    handle_ = openHandle(file, "rb");
    auto* handle = static_cast<DBFHandle>(handle_);
    // The library's field count and record length must agree with the header read above. The
    // handle is closed before the throw because a constructor that throws never runs its
    // destructor.
    if (DBFGetFieldCount(handle) != static_cast<int>(h.fields.size()) ||
        static_cast<std::size_t>(handle->nRecordLength) != h.recordLength) {
        DBFClose(handle);
        handle_ = nullptr;
        damaged(file, "inconsistent field descriptions");
    }
    utf8_ = isUtf8CodePage(DBFGetCodePage(handle));
    fields_ = std::move(h.fields);
    // Names are decoded as texts are: kept as they are for UTF-8 files, converted from
    // Windows-1252 otherwise.
    if (!utf8_)
        for (auto& f : fields_) f.def.name = platform::text::cp1252ToUtf8(f.def.name);
    // The smaller of the header's count, already cut to the file size, and the library's count,
    // with a negative count taken as zero.
    records_ = std::min<std::size_t>(h.records, static_cast<std::size_t>(std::max(0, DBFGetRecordCount(handle))));
    recordLength_ = h.recordLength;
}

DbfReader::~DbfReader() {
    if (handle_) DBFClose(static_cast<DBFHandle>(handle_));
}

bool DbfReader::read(std::size_t index, std::vector<StoredValue>& row) {
    const char* raw = DBFReadTuple(static_cast<DBFHandle>(handle_), static_cast<int>(index));
    if (!raw) damaged(file_, "record " + std::to_string(index + 1) + " cannot be read");
    // '*' flags a deleted record; row is left untouched and the caller moves on.
    if (raw[0] == '*') return false;
    row.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const auto& f = fields_[i];
        // Each field's bytes sit at its offset within the raw record, which starts with the flag
        // byte.
        row[i] = decode(f, std::string_view(raw + f.offset, static_cast<std::size_t>(f.width)), utf8_);
    }
    return true;
}

std::vector<DbfField> dbfLayout(const std::vector<FieldDef>& fields) {
    std::vector<DbfField> layout;
    int offset = 1;
    for (const auto& def : fields) {
        DbfField f;
        f.def = def;
        const std::string encoded = platform::text::utf8ToCp1252(def.name);
        // Length is counted after conversion to Windows-1252, the bytes that go into the file, so
        // a ten-character name with a character that cannot be converted may not fit.
        if (encoded.empty() || encoded.size() > 10)
            errors::raise(errors::invalidArgument, "Invalid argument: '" + def.name +
                                                       "' is not a valid dBase field name (1 to 10 characters).");
        switch (def.type) {
            case FieldType::Text: case FieldType::Char: f.type = 'C'; f.width = def.size; break;
            // Memo becomes a 254-wide C field, so longer memo texts are cut when appended.
            case FieldType::Memo: f.type = 'C'; f.width = 254; break;
            case FieldType::Guid: f.type = 'C'; f.width = 38; break;
            case FieldType::Long: f.type = 'N'; f.width = 11; break;
            case FieldType::Integer: f.type = 'N'; f.width = 6; break;
            case FieldType::Byte: f.type = 'N'; f.width = 3; break;
            // Floating type: values are written as the shortest text that reads back
            // as the same float, in exponent form where that is shorter.
            case FieldType::Single: f.type = 'F'; f.width = 20; f.decimals = 9; break;
            case FieldType::Double: f.type = 'N'; f.width = 20; f.decimals = 10; break;
            case FieldType::Currency: case FieldType::Decimal: f.type = 'N'; f.width = 20; f.decimals = 4; break;
            case FieldType::Date: f.type = 'D'; f.width = 8; break;
            case FieldType::Boolean: f.type = 'L'; f.width = 1; break;
            case FieldType::Binary: case FieldType::LongBinary:
                errors::raise(errors::invalidArgument,
                              "Invalid argument: dBase tables cannot hold the binary field '" + def.name + "'.");
        }
        f.offset = offset;
        offset += f.width;
        layout.push_back(std::move(f));
    }
    return layout;
}

void createDbf(const std::filesystem::path& file, const std::vector<DbfField>& layout) {
    // The temporary file sits in the same folder so the rename stays within it, and its '~' start
    // keeps tableFiles from listing it; a leftover from an earlier attempt is removed first.
    const auto temp = file.parent_path() / ("~" + file.stem().string() + ".kydtmp.dbf");
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    SAHooks hooks = quietHooks();
    DBFHandle handle = DBFCreateLL(temp.string().c_str(), "LDID/87", &hooks);
    if (!handle) errors::raise(errors::cannotOpen, "Cannot create the table file '" + file.string() + "'.");
    bool ok = true;
    for (const auto& f : layout)
        ok = ok && DBFAddNativeFieldType(handle, platform::text::utf8ToCp1252(f.def.name).c_str(), f.type, f.width,
                                         f.decimals) >= 0;
    stampToday(handle);
    DBFClose(handle);
    // Only a complete file is renamed into place; on any failure the temporary file is removed and
    // the target name never appears.
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        errors::raise(errors::cannotOpen, "Cannot create the table file '" + file.string() + "'.");
    }
}

DbfAppender::DbfAppender(const std::filesystem::path& file) : file_(file) {
    // The reader checks the header and supplies the layout, then closes when the constructor ends,
    // after the file has been reopened for update.
    DbfReader reader(file);  // checks the header and gives the layout
    fields_ = reader.fields();
    handle_ = openHandle(file, "rb+");
    recordLength_ = static_cast<std::size_t>(static_cast<DBFHandle>(handle_)->nRecordLength);
    // Appends start after the records already in the file.
    count_ = DBFGetRecordCount(static_cast<DBFHandle>(handle_));
}

DbfAppender::~DbfAppender() {
    if (handle_) DBFClose(static_cast<DBFHandle>(handle_));
}

namespace {

[[noreturn]] void tooWide(const DbfField& f) {
    errors::raise(errors::numericOverflow, "Numeric field overflow (field '" + f.def.name + "').");
}

// Gives an empty text when to_chars fails, which the callers treat as not fitting.
std::string charsText(char* first, std::to_chars_result result) {
    return result.ec == std::errc() ? std::string(first, result.ptr) : std::string();
}

// Numbers are written with a decimal point whatever the locale: the format
// requires it. A value that is a float (the program's values are) is written
// as the shortest text that reads back as that float, any other as the
// shortest that reads back as the same double; only a text wider than the
// field loses digits, in exponent form.
std::string numberText(const DbfField& f, double v) {
    if (!std::isfinite(v))
        errors::raise(errors::conversionError,
                      "Data type conversion error: a value that is not a number cannot be "
                      "stored (field '" + f.def.name + "').");
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    // Without decimals the value is rounded in the current rounding mode and -0 is written as 0:
    // 41.7 gives "42", 2.5 gives "2" under the default mode, and 123456 in an N(3,0) field throws
    // 3349.
    if (f.decimals == 0) {
        const double r = std::nearbyint(v);
        const std::string text = charsText(
            buffer, std::to_chars(buffer, end, r == 0.0 ? 0.0 : r, std::chars_format::fixed, 0));
        if (static_cast<int>(text.size()) > f.width) tooWide(f);
        return text;
    }
    const float single = static_cast<float>(v);
    // A double that is exactly a float uses the float's shortest text: 0.1f widened gives "0.1"
    // rather than "0.10000000149011612".
    std::string text = static_cast<double>(single) == v
                           ? charsText(buffer, std::to_chars(buffer, end, single))
                           : charsText(buffer, std::to_chars(buffer, end, v));
    if (!text.empty() && static_cast<int>(text.size()) <= f.width) return text;
    // Too wide a text falls back to exponent form, dropping digits from 16 down until it fits:
    // 1.2345678901234568e+23 in a width of 20 is 22 characters, 21 with 15 digits and fits with 14
    // as "1.23456789012346e+23".
    for (int p = 16; p >= 0; --p) {
        text = charsText(buffer, std::to_chars(buffer, end, v, std::chars_format::scientific, p));
        if (!text.empty() && static_cast<int>(text.size()) <= f.width) return text;
    }
    tooWide(f);
}

}  // namespace

void DbfAppender::append(const std::vector<StoredValue>& row) {
    if (!handle_) errors::closedError();
    // The record starts as spaces, so blank fields and the flag byte at offset 0 stay spaces, and
    // the record is not marked deleted.
    std::string record(recordLength_, ' ');
    for (std::size_t i = 0; i < fields_.size() && i < row.size(); ++i) {
        const auto& f = fields_[i];
        const auto& v = row[i];
        // Null leaves the field blank, which the reader reads back as Null.
        if (std::holds_alternative<std::monostate>(v)) continue;
        std::string text;
        bool right = false;
        switch (f.type) {
            case 'C': {
                // A non-text value in a C field writes nothing; text longer than the field is cut
                // to its width in Windows-1252 bytes.
                text = std::holds_alternative<std::string>(v) ? platform::text::utf8ToCp1252(std::get<std::string>(v)) : std::string();
                if (text.size() > static_cast<std::size_t>(f.width)) text.resize(static_cast<std::size_t>(f.width));
                break;
            }
            case 'N': case 'F': {
                double x = 0.0;
                if (const auto* n = std::get_if<std::int64_t>(&v)) x = static_cast<double>(*n);
                else if (const auto* d = std::get_if<double>(&v)) x = *d;
                else if (const auto p = parseNumber(std::get<std::string>(v))) x = *p;
                else errors::raise(errors::conversionError, "Data type conversion error (field '" + f.def.name + "').");
                text = numberText(f, x);
                right = true;
                break;
            }
            case 'D': {
                const double storage = std::holds_alternative<double>(v) ? std::get<double>(v)
                                       : std::holds_alternative<std::int64_t>(v) ? static_cast<double>(std::get<std::int64_t>(v))
                                                                                 : 0.0;
                auto ms = dates::linearToMilliseconds(storage);
                const auto t = dates::civilFromMilliseconds(ms);
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year, t.month, t.day);
                text = buffer;
                break;
            }
            case 'L': {
                // Any non-zero number is true; any other kind of value is written as "F".
                const bool truth = std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) != 0
                                   : std::holds_alternative<double>(v)     ? std::get<double>(v) != 0.0
                                                                           : false;
                text = truth ? "T" : "F";
                break;
            }
            default:
                break;
        }
        const auto width = static_cast<std::size_t>(f.width);
        // Right-aligned text starts width minus its length into the field, which numberText
        // guarantees is not negative: "42" in an N(6,0) field starts four bytes after the field's
        // offset.
        const std::size_t start = static_cast<std::size_t>(f.offset) + (right ? width - text.size() : 0);
        record.replace(start, text.size(), text);
    }
    // errno is cleared so the message adds the system reason only when the write itself set one.
    errno = 0;
    if (!DBFWriteTuple(static_cast<DBFHandle>(handle_), count_, record.data()))
        errors::raise(errors::cannotOpen, "Cannot write to the table file '" + file_.string() + "'" +
                                              (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) + ".");
    ++count_;
}

void DbfAppender::close() {
    if (!handle_) return;
    // The date is stamped only when the file holds records; closing the handle then releases the
    // file, and the handle is nulled so close and the destructor can both run.
    if (count_ > 0) stampToday(static_cast<DBFHandle>(handle_));
    DBFClose(static_cast<DBFHandle>(handle_));
    handle_ = nullptr;
}

}  // namespace kyd::platform::tabledb
