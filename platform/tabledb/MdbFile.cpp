// libmdb in a child process: the catalog and the rows of desktop database files.
#include "platform/tabledb/MdbFile.h"

#include "platform/tabledb/ChildProcess.h"
#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"

#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kyd::platform::tabledb {

namespace {

// Idle time in seconds given to each ChildProcess. setMdbIdleSeconds changes it for children
// started after the call.
int idleSeconds = 30;
// Longest string read from the child for texts: 16 MiB.
constexpr std::uint32_t maxText = 16u << 20;
// Largest number of catalog entries readMdbCatalog accepts: 1,048,576.
constexpr std::uint32_t maxCount = 1u << 20;
// Size of each bound text buffer. One extra byte is allocated for a terminator.
constexpr std::size_t bindSize = 65536;

// Tags that come before each value in a row message, and the message kinds of the child's stream.
enum : std::uint8_t { tagNull = 0, tagNumber = 1, tagText = 2, tagDate = 3 };
enum : std::uint8_t { msgTable = 'T', msgFields = 'F', msgRow = 'R', msgEnd = 'E', msgError = 'X' };

// Gives the limit passed to ChildProcess: 64 times the file size plus 64 MiB. A 1 MiB file gives
// 128 MiB, and a file whose size cannot be read gives 64 MiB.
std::uint64_t maxBytesFor(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return (ec ? 0 : static_cast<std::uint64_t>(size)) * 64 + (std::uint64_t{64} << 20);
}

// Maps a libmdb column to a field. Column types with no case below become LongBinary.
FieldDef fieldOf(MdbHandle* mdb, MdbColumn* col) {
    FieldDef f;
    f.name = col->name;
    switch (col->col_type) {
        case MDB_BOOL: f.type = FieldType::Boolean; break;
        case MDB_BYTE: f.type = FieldType::Byte; break;
        case MDB_INT: f.type = FieldType::Integer; break;
        case MDB_LONGINT: f.type = FieldType::Long; break;
        case MDB_MONEY: f.type = FieldType::Currency; break;
        case MDB_FLOAT: f.type = FieldType::Single; break;
        case MDB_DOUBLE: f.type = FieldType::Double; break;
        case MDB_DATETIME: f.type = FieldType::Date; break;
        case MDB_BINARY: f.type = FieldType::Binary; break;
        case MDB_TEXT: f.type = FieldType::Text; break;
        case MDB_MEMO: f.type = FieldType::Memo; break;
        case MDB_REPID: f.type = FieldType::Guid; break;
        case MDB_NUMERIC: f.type = FieldType::Decimal; break;
        default: f.type = FieldType::LongBinary; break;
    }
    int size = col->col_size;
    // Texts of the later formats are stored as two bytes per character.
    if (f.type == FieldType::Text && mdb->f->jet_version != MDB_VER_JET3) size /= 2;
    f.size = fieldSize(f.type, size);
    return f;
}

// True for the types whose values rowsJob reads from text buffers that libmdb fills, instead of
// from page bytes.
bool isTextual(int type) {
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_BOOL || type == MDB_REPID || type == MDB_NUMERIC;
}

// Byte widths of the types read directly from the page buffer. 0 means the type is not read that
// way.
int fixedSize(int type) {
    switch (type) {
        case MDB_BYTE: return 1;
        case MDB_INT: return 2;
        case MDB_LONGINT: case MDB_FLOAT: return 4;
        case MDB_MONEY: case MDB_DOUBLE: case MDB_DATETIME: return 8;
        default: return 0;
    }
}

// Little-endian decode of n bytes, so the bytes 34 12 give 0x1234.
std::uint64_t le(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// --- the child's side -------------------------------------------------------------------------

struct LinkRow {
    // Text of the Name, Connect, Database and ForeignName columns of one linked-table row.
    std::string name, connect, database, foreign;
};

// Reads the rows of MSysObjects that describe linked tables.
std::vector<LinkRow> readLinks(MdbHandle* mdb) {
    // If MSysObjects or its columns cannot be read, an empty list is returned and nothing is
    // raised.
    std::vector<LinkRow> links;
    MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<gchar*>("MSysObjects"), MDB_TABLE);
    if (!t) return links;
    if (!mdb_read_columns(t)) {
        mdb_free_tabledef(t);
        return links;
    }
    // One buffer per column keeps indexes equal to column numbers, though only the five named
    // columns are bound. libmdb binding is 1-based, hence i + 1.
    std::vector<std::vector<char>> buffers(t->num_cols, std::vector<char>(bindSize + 1));
    std::vector<int> lengths(t->num_cols);
    int nameCol = -1, typeCol = -1, connectCol = -1, databaseCol = -1, foreignCol = -1;
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        const std::string n = col->name;
        if (n == "Name") nameCol = static_cast<int>(i);
        else if (n == "Type") typeCol = static_cast<int>(i);
        else if (n == "Connect") connectCol = static_cast<int>(i);
        else if (n == "Database") databaseCol = static_cast<int>(i);
        else if (n == "ForeignName") foreignCol = static_cast<int>(i);
        else continue;
        mdb_bind_column(t, static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);
    }
    // Name, Type and Database are required. Connect and ForeignName may be absent, and text() then
    // gives an empty string for them.
    if (nameCol < 0 || typeCol < 0 || databaseCol < 0) {
        mdb_free_tabledef(t);
        return links;
    }
    auto text = [&](int c) {
        return c < 0 ? std::string() : std::string(buffers[c].data(), std::strlen(buffers[c].data()));
    };
    mdb_rewind_table(t);
    std::size_t guard = 0;
    // The guard stops the loop after just under a million rows. Type is bound as text and read
    // with atoi.
    while (mdb_fetch_row(t) && ++guard < 1000000) {
        if (std::atoi(buffers[typeCol].data()) != MDB_LINKED_TABLE) continue;
        links.push_back({text(nameCol), text(connectCol), text(databaseCol), text(foreignCol)});
    }
    mdb_free_tabledef(t);
    return links;
}

// Runs in the child. If the file or its catalog cannot be read, it returns a nonzero status before
// writing anything. Otherwise each kept table becomes one 'T' message, and the stream ends with
// 'E'.
int catalogJob(const std::string& path, ChildWriter& out) {
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) return 4;
    if (!mdb_read_catalog(mdb, MDB_ANY)) return 5;
    std::vector<LinkRow> links;
    bool haveLinks = false;
    // MSysObjects is read only when the catalog holds at least one linked table.
    for (unsigned i = 0; i < mdb->num_catalog; ++i)
        if (static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i))->object_type == MDB_LINKED_TABLE)
            haveLinks = true;
    if (haveLinks) links = readLinks(mdb);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        const std::string name = e->object_name;
        const bool system = (static_cast<unsigned>(e->flags) & 0x80000000u) != 0;
        // Tables with the top bit of flags set are left out unless their name begins with "MSys".
        // Entries that are neither tables nor linked tables are also left out.
        if (e->object_type == MDB_TABLE && system && name.compare(0, 4, "MSys") != 0) continue;
        if (e->object_type != MDB_TABLE && e->object_type != MDB_LINKED_TABLE) continue;
        out.u8(msgTable);
        out.str(name);
        std::string description;
        bool haveDescription = false;
        if (e->props)
            for (unsigned k = 0; k < e->props->len; ++k) {
                auto* props = static_cast<MdbProperties*>(g_ptr_array_index(e->props, k));
                // The description comes from a property set with no name. When several such sets
                // carry one, the last wins.
                if (props && !props->name && props->hash) {
                    if (auto* v = static_cast<const char*>(g_hash_table_lookup(props->hash, "Description"))) {
                        description = v;
                        haveDescription = true;
                    }
                }
            }
        const LinkRow* link = nullptr;
        // The last link row with the same name wins. An entry with no link row sends empty link
        // texts.
        for (const auto& l : links)
            if (l.name == name) link = &l;
        // The order written here must match what readMdbCatalog reads: linked flag, connect,
        // database, foreign name, description flag, description, field count, then the name, type
        // and size of each field.
        out.u8(e->object_type == MDB_LINKED_TABLE ? 1 : 0);
        out.str(link ? link->connect : "");
        out.str(link ? link->database : "");
        out.str(link ? link->foreign : "");
        out.u8(haveDescription ? 1 : 0);
        out.str(description);
        std::vector<FieldDef> fields;
        // Linked tables send a field count of zero.
        if (e->object_type == MDB_TABLE) {
            if (MdbTableDef* t = mdb_read_table(e)) {
                if (mdb_read_columns(t))
                    for (unsigned c = 0; c < t->num_cols; ++c)
                        fields.push_back(fieldOf(mdb, static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c))));
                mdb_free_tabledef(t);
            }
        }
        out.u32(static_cast<std::uint32_t>(fields.size()));
        for (const auto& f : fields) {
            out.str(f.name);
            out.i32(static_cast<int>(f.type));
            out.i32(f.size);
        }
    }
    out.u8(msgEnd);
    out.flush();
    return 0;
}

// Runs in the child for one table. An unreadable table sends 'X' with a reason and returns 0, so
// the parent can report it. Otherwise it sends 'F' with the fields, one 'R' per row, then 'E'. No
// more than maxRows rows are sent.
int rowsJob(const std::string& path, const std::string& table, std::uint64_t maxRows, ChildWriter& out) {
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) return 4;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) return 5;
    MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<gchar*>(table.c_str()), MDB_TABLE);
    if (!t || !mdb_read_columns(t)) {
        out.u8(msgError);
        out.str("the table cannot be read");
        out.flush();
        return 0;
    }
    mdb_set_bind_size(mdb, bindSize);
    const unsigned count = t->num_cols;
    std::vector<MdbColumn*> cols(count);
    std::vector<std::vector<char>> buffers(count);
    std::vector<int> lengths(count);
    out.u8(msgFields);
    out.u32(count);
    for (unsigned c = 0; c < count; ++c) {
        cols[c] = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
        const FieldDef f = fieldOf(mdb, cols[c]);
        out.str(f.name);
        out.i32(static_cast<int>(f.type));
        out.i32(f.size);
        // Only textual columns get bound buffers; fixed-size values are read from the page.
        if (isTextual(cols[c]->col_type)) {
            buffers[c].assign(bindSize + 1, '\0');
            mdb_bind_column(t, static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
        }
    }
    mdb_rewind_table(t);
    std::uint64_t rows = 0;
    while (mdb_fetch_row(t)) {
        if (++rows > maxRows) break;
        out.u8(msgRow);
        for (unsigned c = 0; c < count; ++c) {
            MdbColumn* col = cols[c];
            const int type = col->col_type;
            const int start = col->cur_value_start;
            const int len = col->cur_value_len;
            if (const int size = fixedSize(type)) {
                // A value shorter than its type, with no positive start offset, or reaching past
                // the page is sent as Null.
                if (len < size || start <= 0 || start + size > MDB_PGSIZE) {
                    out.u8(tagNull);
                    continue;
                }
                const unsigned char* p = mdb->pg_buf + start;
                const std::uint64_t bits = le(p, size);
                double v = 0.0;
                switch (type) {
                    case MDB_BYTE: v = static_cast<double>(bits); break;
                    case MDB_INT: v = static_cast<std::int16_t>(bits); break;
                    case MDB_LONGINT: v = static_cast<std::int32_t>(bits); break;
                    // Money is a 64-bit integer count of ten-thousandths, so 123450000 becomes
                    // 12345.
                    case MDB_MONEY: v = static_cast<double>(static_cast<std::int64_t>(bits)) / 10000.0; break;
                    case MDB_FLOAT: {
                        const auto b32 = static_cast<std::uint32_t>(bits);
                        float f;
                        std::memcpy(&f, &b32, 4);
                        v = f;
                        break;
                    }
                    // Double and DateTime values are both 8-byte doubles. Dates go out raw with
                    // tagDate, and the parent converts them to storage form.
                    default: std::memcpy(&v, &bits, 8); break;
                }
                out.u8(type == MDB_DATETIME ? tagDate : tagNumber);
                out.f64(v);
            } else if (isTextual(type)) {
                // Forces a terminator so that a buffer filled to bindSize still ends.
                buffers[c][bindSize] = '\0';
                const char* text = buffers[c].data();
                if (type == MDB_BOOL) {
                    const std::string s = text;
                    out.u8(tagNumber);
                    // Booleans arrive as text. Empty, "0", "FALSE" or "false" is false (0);
                    // anything else is true (-1).
                    out.f64(s.empty() || s == "0" || s == "FALSE" || s == "false" ? 0.0 : -1.0);
                } else if (len == 0 && start == 0) {
                    out.u8(tagNull);
                } else {
                    out.u8(tagText);
                    out.str(std::string(text, strnlen(text, bindSize)));
                }
            } else {
                // Binary columns, and the types fieldOf maps to LongBinary, are always sent as
                // Null.
                out.u8(tagNull);
            }
        }
    }
    out.u8(msgEnd);
    out.flush();
    return 0;
}

// Raises the unrecognized-format error for the file, with the reason in parentheses.
[[noreturn]] void damaged(const std::filesystem::path& file, const std::string& why) {
    errors::unrecognizedFormatError(file.string(), "(" + why + ")");
}

// Reads a field list in the order the child writes it. More than 4096 fields, or a type code that
// isKnownFieldType rejects, throws runtime_error, which the callers turn into the damaged-file
// error.
std::vector<FieldDef> readFields(ChildProcess& child) {
    const std::uint32_t n = child.u32();
    if (n > 4096) throw std::runtime_error("too many fields");
    std::vector<FieldDef> fields;
    for (std::uint32_t i = 0; i < n; ++i) {
        FieldDef f;
        f.name = child.str(1024);
        const int type = child.i32();
        if (!isKnownFieldType(type)) throw std::runtime_error("bad field type");
        f.type = static_cast<FieldType>(type);
        f.size = child.i32();
        fields.push_back(std::move(f));
    }
    return fields;
}

}  // namespace

// Values below 1 become 1.
void setMdbIdleSeconds(int seconds) { idleSeconds = std::max(1, seconds); }

// Runs catalogJob in a child and reads its messages until 'E'. Any read error, an unexpected
// message, or more than maxCount tables becomes the unrecognized-format error for the file.
std::vector<MdbTable> readMdbCatalog(const std::filesystem::path& file) {
    const std::string path = file.string();
    try {
        ChildProcess child([&](ChildWriter& out) { return catalogJob(path, out); }, maxBytesFor(file), idleSeconds);
        std::vector<MdbTable> tables;
        for (;;) {
            const std::uint8_t m = child.u8();
            if (m == msgEnd) break;
            if (m != msgTable || tables.size() >= maxCount) throw std::runtime_error("unexpected data");
            MdbTable t;
            t.def.name = child.str(1024);
            t.linked = child.u8() != 0;
            t.linkConnect = child.str(maxText);
            t.linkDatabase = child.str(maxText);
            t.linkForeignName = child.str(maxText);
            const bool haveDescription = child.u8() != 0;
            // The description is always read, to stay in step with the stream, but is kept only
            // when the flag says it exists.
            std::string description = child.str(maxText);
            if (haveDescription) t.def.properties.push_back({"Description", std::move(description)});
            std::string connect;
            // For a linked table, Connect is the connect text with a trailing ';', followed by
            // DATABASE= and the linked path. An empty connect and the database d.mdb give
            // ";DATABASE=d.mdb". The table's own entries get an empty Connect.
            if (t.linked) {
                connect = t.linkConnect;
                if (connect.empty() || connect.back() != ';') connect += ';';
                connect += "DATABASE=" + t.linkDatabase;
            }
            t.def.properties.push_back({"Connect", connect});
            t.def.fields = readFields(child);
            tables.push_back(std::move(t));
        }
        child.finish();
        return tables;
    } catch (const std::runtime_error& e) {
        damaged(file, e.what());
    }
}

MdbRowStream::MdbRowStream(const std::filesystem::path& file, const std::string& table) : file_(file) {
    const std::string path = file.string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Row limit passed to the child: half the file size plus 16. A 1,000,000-byte file gives
    // 500,016, and a file whose size cannot be read gives 16.
    const std::uint64_t maxRows = ec ? 0 : static_cast<std::uint64_t>(size) / 2 + 16;
    try {
        child_ = std::make_unique<ChildProcess>([&](ChildWriter& out) { return rowsJob(path, table, maxRows, out); },
                                                maxBytesFor(file), idleSeconds);
        const std::uint8_t m = child_->u8();
        // The child's first message is either its 'X' reason or the field list.
        if (m == msgError) throw std::runtime_error(child_->str(4096));
        if (m != msgFields) throw std::runtime_error("unexpected data");
        fields_ = readFields(*child_);
    } catch (const std::runtime_error& e) {
        // The child is dropped before the error is raised.
        child_.reset();
        damaged(file, e.what());
    }
}

MdbRowStream::~MdbRowStream() = default;

bool MdbRowStream::next(std::vector<StoredValue>& row) {
    // After done_ is set, by 'E' or by an earlier error, every call returns false without reading.
    if (done_) return false;
    try {
        const std::uint8_t m = child_->u8();
        if (m == msgEnd) {
            done_ = true;
            child_->finish();
            return false;
        }
        if (m != msgRow) throw std::runtime_error("unexpected data");
        // The row is sized to the field list and starts all Null, so each tag fills the next slot
        // in order.
        row.assign(fields_.size(), std::monostate{});
        for (auto& value : row) {
            switch (child_->u8()) {
                case tagNull: break;
                case tagNumber: value = child_->f64(); break;
                case tagDate: {
                    const double d = child_->f64();
                    // Raw dates that are not finite stay Null; the others are converted to storage
                    // form here.
                    if (std::isfinite(d)) value = dates::toStorage(d);
                    break;
                }
                case tagText: value = child_->str(maxText); break;
                default: throw std::runtime_error("unexpected data");
            }
        }
        return true;
    } catch (const std::runtime_error& e) {
        // Malformed data ends the stream, and the child is dropped before the error is raised.
        done_ = true;
        child_.reset();
        damaged(file_, e.what());
    }
}

}  // namespace kyd::platform::tabledb
