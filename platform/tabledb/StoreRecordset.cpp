// Recordsets over SQLite statements.
#include "platform/tabledb/StoreRecordset.h"

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"

#include <sqlite3.h>

#include <algorithm>

namespace kyd::platform::tabledb {

namespace {

// Chooses a type for a column with no usable declared type, such as an expression. It stays Memo
// unless a first row exists; then that row alone decides: an integer 5 gives Long, 3000000000
// (beyond 32 bits) gives Double, a float gives Double, a blob gives LongBinary, and text or Null
// stays Memo.
FieldDef inferField(sqlite3_stmt* stmt, int column, bool haveRow) {
    FieldDef f;
    f.type = FieldType::Memo;
    if (haveRow) {
        switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_INTEGER: {
                const auto v = sqlite3_column_int64(stmt, column);
                f.type = v >= INT32_MIN && v <= INT32_MAX ? FieldType::Long : FieldType::Double;
                break;
            }
            case SQLITE_FLOAT: f.type = FieldType::Double; break;
            case SQLITE_BLOB: f.type = FieldType::LongBinary; break;
            default: break;
        }
    }
    f.size = fieldSize(f.type, 0);
    return f;
}

// Turns the current row's column into a Value; the field type decides how numbers and texts are
// read, and v.type always carries it.
Value readColumn(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    Value v;
    v.type = field.type;
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: case SQLITE_FLOAT: {
            double x = sqlite3_column_double(stmt, column);
            if (field.type == FieldType::Date) {
                v.kind = Value::Kind::Date;
                // Date fields keep numbers in the connection's storage form, and fromStorage turns
                // them into the program's date value.
                x = dates::fromStorage(x);
            } else {
                v.kind = Value::Kind::Number;
                // Rounding through float makes a Single read as the 32-bit value it stands for, so
                // 0.1 reads as about 0.10000000149.
                if (field.type == FieldType::Single) x = static_cast<double>(static_cast<float>(x));
            }
            v.number = x;
            break;
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            // The length is taken after sqlite3_column_text, so it is the byte count of the UTF-8
            // text just fetched; a null pointer gives an empty text.
            std::string text(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
            if (field.type == FieldType::Date) {
                // ISO texts (the files this program creates), else the date texts of statements.
                auto d = dates::storageFromIsoText(text);
                if (!d) d = dates::parseDateText(text);
                // A Date field's text that neither parser accepts falls through and is returned as
                // Text.
                if (d) {
                    v.kind = Value::Kind::Date;
                    v.number = dates::fromStorage(*d);
                    break;
                }
            }
            v.kind = Value::Kind::Text;
            v.text = std::move(text);
            break;
        }
        default:
            break;  // Null; binary data reads as Null
    }
    return v;
}

}  // namespace

// Steps once here so that the first row is current before any read and inferField can look at it;
// with no rows, eof_ is true at once.
StoreRecordset::StoreRecordset(std::shared_ptr<StoreConnection> connection, sqlite::Statement statement,
                               std::optional<TableDef> table, std::unique_ptr<RowSink> sink)
    : connection_(std::move(connection)), statement_(std::move(statement)), table_(std::move(table)),
      sink_(std::move(sink)) {
    eof_ = !statement_.step();
    sqlite3_stmt* stmt = statement_.get();
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* decl = sqlite3_column_decltype(stmt, i);
        // A declaration that fieldFromDeclaration does not recognize falls back to inference, like
        // a missing one.
        auto field = decl ? fieldFromDeclaration(decl) : std::nullopt;
        FieldDef f = field ? *field : inferField(stmt, i, !eof_);
        const char* name = sqlite3_column_name(stmt, i);
        f.name = name ? name : "";
        fields_.push_back(std::move(f));
    }
    // Registering lets the database close this recordset when it is itself closed; close removes
    // the entry again.
    connection_->openRecordsets.push_back(this);
}

// close can throw from the sink's finish, and a destructor must not let that escape.
StoreRecordset::~StoreRecordset() {
    try {
        close();
    } catch (...) {
    }
}

void StoreRecordset::checkOpen() const {
    if (closed_) errors::closedError();
}

bool StoreRecordset::eof() const {
    checkOpen();
    return eof_;
}

void StoreRecordset::moveNext() {
    checkOpen();
    if (eof_) errors::noCurrentRecordError();
    eof_ = !statement_.step();
}

const std::vector<FieldDef>& StoreRecordset::fields() const {
    checkOpen();
    return fields_;
}

std::size_t StoreRecordset::indexOf(std::string_view name) const {
    // The first field whose name matches without regard to ASCII case wins; none gives 3265 with
    // the name.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (sameName(fields_[i].name, name)) return i;
    errors::itemNotFoundError(std::string(name));
}

Value StoreRecordset::value(std::string_view name) const {
    checkOpen();
    return value(indexOf(name));
}

Value StoreRecordset::value(std::size_t index) const {
    checkOpen();
    // The index is checked before eof_, so a bad position gives 3265 even past the last row.
    if (index >= fields_.size()) errors::itemNotFoundError(std::to_string(index));
    if (eof_) errors::noCurrentRecordError();
    return readColumn(statement_.get(), static_cast<int>(index), fields_[index]);
}

void StoreRecordset::addNew() {
    checkOpen();
    if (!table_ || !sink_) errors::readOnlyError();
    // One default StoredValue per table field, in table order; any pending row is replaced.
    pending_.emplace(table_->fields.size());
}

void StoreRecordset::setValue(std::string_view name, const Value& value) {
    checkOpen();
    if (!table_ || !sink_) errors::readOnlyError();
    const auto& tableFields = table_->fields;
    // Names are looked up in the table definition, not in the statement's columns, so pending
    // positions follow the table's field order.
    const auto it = std::find_if(tableFields.begin(), tableFields.end(),
                                 [&](const FieldDef& f) { return sameName(f.name, name); });
    if (it == tableFields.end()) errors::itemNotFoundError(std::string(name));
    if (!pending_)
        errors::raise(errors::updateWithoutAddNew, "Update or CancelUpdate without AddNew or Edit.");
    (*pending_)[static_cast<std::size_t>(it - tableFields.begin())] = toStored(value, *it);
}

void StoreRecordset::update() {
    checkOpen();
    if (!table_ || !sink_) errors::readOnlyError();
    if (!pending_)
        errors::raise(errors::updateWithoutAddNew, "Update or CancelUpdate without AddNew or Edit.");
    // The pending row is cleared before insert, so if the sink throws, the row is gone and a
    // further update gives 3020.
    auto row = std::move(*pending_);
    pending_.reset();
    sink_->insert(row);
}

void StoreRecordset::close() {
    if (closed_) return;
    // Marking closed first makes a second or nested call return at once.
    closed_ = true;
    pending_.reset();
    statement_.finalize();
    auto& open = connection_->openRecordsets;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (sink_) {
        // Moving the sink out means finish runs only once, and the sink is destroyed when this
        // block ends, even if finish throws.
        auto sink = std::move(sink_);
        sink->finish();
    }
}

}  // namespace kyd::platform::tabledb
