// Shared helpers of the table database tests: a temporary folder, the fixture, rows read back.
#pragma once

#include "platform/tabledb/TableDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace kyd::platform::tabledb::test {

// A new folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("kyd-tabledb-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture database of the desktop database program, copied into `folder`.
inline std::filesystem::path copyFixture(const TempFolder& folder) {
    // A copy of the shared test database is kept beside the tests.
    const std::filesystem::path source =
        std::filesystem::path(KYD_TEST_DATA_DIR) / "DateTestDatabase.mdb";
    const auto target = folder / "DateTestDatabase.mdb";
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    return target;
}

// Every row of a recordset, each value as text ("<Null>" for Null); closes the recordset.
inline std::vector<std::vector<std::string>> allRows(Recordset& rs) {
    std::vector<std::vector<std::string>> rows;
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < rs.fields().size(); ++i) {
            const Value v = rs.value(i);
            row.push_back(v.isNull() ? "<Null>" : v.toText());
        }
        rows.push_back(std::move(row));
    }
    rs.close();
    return rows;
}

// The error number of a call, 0 when it does not throw.
template <typename F>
int errorNumber(F&& f) {
    try {
        f();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.text().empty());
        return e.number();
    }
    return 0;
}

}  // namespace kyd::platform::tabledb::test
