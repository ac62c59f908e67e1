// The engine: tells the database kinds apart and opens or creates them; value helpers.
#include "platform/tabledb/TableDatabase.h"

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/DbaseDatabase.h"
#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/MdbDatabase.h"
#include "platform/tabledb/SqliteFileDatabase.h"
#include "platform/tabledb/StoreDatabase.h"

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

namespace kyd::platform::tabledb {

// A number read from a Single field keeps 7 significant digits and any other keeps 15, so a Single
// 0.1 reads as 0.1 rather than its float expansion.
std::string Value::toText() const {
    switch (kind) {
        case Kind::Null: return {};
        case Kind::Text: return text;
        case Kind::Date: return dates::formatDateValue(number);
        case Kind::Number: return formatNumber(number, type == FieldType::Single ? 7 : 15);
    }
    return {};
}

double Value::toNumber() const {
    if (kind == Kind::Number || kind == Kind::Date) return number;
    if (kind == Kind::Text)
        if (const auto n = parseNumber(text)) return *n;
    // Null and a text that does not parse as a number both give 3421, each with its own message.
    errors::raise(errors::conversionError, kind == Kind::Null ? "Invalid use of Null."
                                                             : "Data type conversion error ('" + text + "').");
}

std::optional<std::string> TableDef::property(std::string_view propertyName) const {
    // The first property whose name matches without regard to ASCII case gives the value.
    for (const auto& p : properties)
        if (sameName(p.name, propertyName)) return p.value;
    return std::nullopt;
}

std::vector<std::string> Recordset::fieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : fields()) names.push_back(f.name);
    return names;
}

FieldType Recordset::fieldType(std::string_view name) const {
    for (const auto& f : fields())
        if (sameName(f.name, name)) return f.type;
    errors::itemNotFoundError(std::string(name));
}

namespace {

enum class Kind { Access, Dbase };

// The kind of database a connect text names: "dBase ..." anywhere (any case) is a dBase folder;
// otherwise every part between ";" must be empty or an option "name=value" (LANGID=..., PWD=...).
Kind kindOfConnect(const std::string& connect) {
    // Works on an upper-cased copy; the original text is kept for the error message.
    std::string upper = connect;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Any occurrence counts, so ";LANGID=0x0409;CP=1252;COUNTRY=0dBase IV;" is dBase even though
    // the name follows COUNTRY=0 with no separator.
    if (upper.find("DBASE") != std::string::npos) return Kind::Dbase;
    std::size_t start = 0;
    // Each part between semicolons, including the empty one after a trailing ";", must be blank or
    // hold "=". For ";PWD=x" the parts are "" and "PWD=X"; "Text;" has the part "TEXT" and gives
    // the no-ISAM error; "" is checked as a single empty part.
    while (start <= upper.size()) {
        std::size_t end = upper.find(';', start);
        if (end == std::string::npos) end = upper.size();
        std::string part = upper.substr(start, end - start);
        const auto a = part.find_first_not_of(" \t");
        if (a != std::string::npos && part.find('=') == std::string::npos)
            errors::raise(errors::noIsam, "Could not find installable ISAM for '" + connect + "'.");
        start = end + 1;
    }
    return Kind::Access;
}

enum class FileKind { Sqlite, Jet, Unknown };

FileKind fileKind(const std::filesystem::path& path) {
    // Reads at most 32 bytes; a short file simply has fewer bytes to compare, and an empty one
    // ends as Unknown.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        errors::raise(errors::cannotOpen, "The database engine cannot open the file '" + path.string() +
                                              "'. It may be in use or you may not have permission.");
    std::array<char, 32> head{};
    in.read(head.data(), head.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    // The SQLite header text, with its terminating zero, fills the first 16 bytes.
    if (got >= 16 && std::memcmp(head.data(), "SQLite format 3\0", 16) == 0) return FileKind::Sqlite;
    // Desktop database files carry a four-byte prefix followed by one of two 16-byte engine names,
    // so at least 20 bytes are needed.
    if (got >= 20 && std::memcmp(head.data(), "\x00\x01\x00\x00", 4) == 0 &&
        (std::memcmp(head.data() + 4, "Standard Jet DB\0", 16) == 0 ||
         std::memcmp(head.data() + 4, "Standard ACE DB\0", 16) == 0))
        return FileKind::Jet;
    return FileKind::Unknown;
}

}  // namespace

std::unique_ptr<Database> Engine::openDatabase(const std::filesystem::path& path, bool, bool readOnly,
                                               const std::string& connect) {
    // The status is asked for with an error_code, so it does not throw; a path it cannot inspect
    // reads as missing and gives 3024.
    std::error_code ec;
    // dBase is decided from the connect text before any check of the path, because its path is a
    // folder.
    if (kindOfConnect(connect) == Kind::Dbase) return DbaseDatabase::open(path, readOnly);
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) errors::fileNotFoundError(path.string());
    if (!std::filesystem::is_regular_file(status))
        errors::raise(errors::cannotOpen, "The database engine cannot open '" + path.string() +
                                              "': it is not a database file.");
    switch (fileKind(path)) {
        case FileKind::Sqlite:
            return SqliteFileDatabase::open(path, readOnly);
        case FileKind::Jet:
            // Desktop database files open only for reading; asking to write gives 3051 before
            // MdbDatabase is reached.
            if (!readOnly)
                errors::raise(errors::cannotOpen,
                              "The database engine cannot open '" + path.string() +
                                  "' for writing: files of the desktop database program are read only.");
            return MdbDatabase::open(path);
        case FileKind::Unknown:
            break;
    }
    // Unknown content, an empty file included, ends in 3343.
    errors::unrecognizedFormatError(path.string());
}

std::unique_ptr<Database> Engine::createDatabase(const std::filesystem::path& path,
                                                 const std::string& localeAndConnect) {
    // The same connect test chooses the kind; anything that is not dBase becomes a new SQLite
    // file.
    if (kindOfConnect(localeAndConnect) == Kind::Dbase) return DbaseDatabase::create(path);
    return SqliteFileDatabase::create(path);
}

Engine& defaultEngine() {
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time.
    static Engine engine;
    return engine;
}

}  // namespace kyd::platform::tabledb
