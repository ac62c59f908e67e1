// Damaged, foreign and empty files: a failure with a number and a text, never a crash or a hang.
#include "platform/tabledb/MdbFile.h"
#include "TestSupport.h"

#include <chrono>

namespace kyd::platform::tabledb {
namespace {

using test::errorNumber;
using test::TempFolder;
using test::writeFile;

// Opens the file as a database and reads every table; the error number, 0 when all went well.
int openAndReadAll(const std::filesystem::path& path, const std::string& connect) {
    // toText on every field of every row makes each value be decoded, so damage anywhere in a
    // table is reached; the texts themselves are thrown away.
    return errorNumber([&] {
        auto db = defaultEngine().openDatabase(path, false, true, connect);
        for (const auto& def : db->tableDefs()) {
            auto rs = db->openRecordset("SELECT * FROM [" + def.name + "]", RecordsetType::Snapshot, dbForwardOnly);
            for (; !rs->eof(); rs->moveNext())
                for (std::size_t i = 0; i < rs->fields().size(); ++i) rs->value(i).toText();
        }
    });
}

// Gives fixed noise: the same seed always gives the same bytes, so a failing case repeats. Each
// byte is the low bits of one mt19937 draw.
std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

TEST(HostileInput, FilesThatAreNoDatabase) {
    TempFolder folder;
    // Copies the fixture into the folder and reads its bytes, from which the damaged versions are
    // built.
    const std::string fixture = test::readFile(test::copyFixture(folder));
    std::string hangs = fixture;
    hangs[71839] = 51;  // makes the library loop while reading the catalog
    std::string flipped = fixture;
    // Inverts every 997th byte from offset 4096 on and leaves the first 4096 bytes whole.
    for (std::size_t i = 4096; i < flipped.size(); i += 997) flipped[i] = static_cast<char>(~flipped[i]);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty", ""},
        {"text", "Just some text,\r\nnot a database.\r\n"},
        {"garbage", garbage(100000, 1)},
        {"sqlite-cut", std::string("SQLite format 3\0", 16) + garbage(200, 2)},
        {"jet-signature-only", fixture.substr(0, 32) + garbage(8192, 3)},
        {"jet-cut-100", fixture.substr(0, 100)},
        {"jet-cut-5000", fixture.substr(0, 5000)},
        {"jet-cut-half", fixture.substr(0, fixture.size() / 2)},
        {"jet-flipped", flipped},
        {"jet-loops", hangs},
    };
    // Lowered to 3 for these files and set back to 30 after the loop. EXPECT rather than ASSERT
    // inside the loop means the reset is always reached.
    setMdbIdleSeconds(3);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Each case gets its own file with the .mdb ending and is opened with ';' as its connect
        // text.
        const auto path = folder / (name + ".mdb");
        writeFile(path, bytes);
        const auto start = std::chrono::steady_clock::now();
        const int number = openAndReadAll(path, ";");
        // A damaged file of the right kind may still give its tables (what the library makes of
        // it can depend on memory it did not set); any failure is the unrecognised format.
        if (name == "jet-flipped" || name == "jet-cut-half" || name == "jet-loops")
            EXPECT_TRUE(number == 0 || number == 3343) << number;
        else
            EXPECT_EQ(number, 3343);
        // Each case, including the damaged ones, must end within 20 seconds.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
    }
    setMdbIdleSeconds(30);
}

// A dBase header: version, record count, header and record length, then field descriptors.
std::string dbfHeader(std::uint32_t records, std::uint16_t headerLength, std::uint16_t recordLength,
                      const std::vector<std::tuple<std::string, char, int>>& fields, bool terminate = true) {
    // Builds a 32-byte main header. The record count goes at offset 4 as four little-endian bytes,
    // the header length at 8 and the record length at 10, each two bytes with the low byte first.
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 124, h[2] = 1, h[3] = 1;
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>(records >> (8 * i));
    h[8] = static_cast<char>(headerLength), h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength), h[11] = static_cast<char>(recordLength >> 8);
    // Each field gets a 32-byte descriptor: the name at offset 0, padded with zeros, the type
    // letter at 11, and the width at 16.
    for (const auto& [name, type, width] : fields) {
        std::string d(32, '\0');
        d.replace(0, name.size(), name);
        d[11] = type;
        d[16] = static_cast<char>(width);
        h += d;
    }
    // The 0x0D byte ends the descriptor list; passing false leaves it off.
    if (terminate) h += '\x0D';
    return h;
}

TEST(HostileInput, BrokenDbaseTables) {
    TempFolder folder;
    const std::vector<std::tuple<std::string, char, int>> two = {{"NAME", 'C', 5}, {"N", 'N', 4}};
    // The header length of 97 is 32 for the main header, plus 2 × 32 for the descriptors, plus 1
    // for the terminator. The record length of 10 is 1 flag byte plus widths 5 and 4.
    const std::string goodHeader = dbfHeader(2, 32 + 64 + 1, 10, two);
    // Holds two 10-byte records. The first begins with a blank and holds abcde and "  12"; the
    // second begins with '*', which marks it deleted. Only abcde, 12 is expected back.
    const std::string records = " abcde  12*xxxxx  34";
    // Each case breaks one rule of the header. For example, fields-exceed-record declares a record
    // length of 5 for fields 5 and 4 wide, and header-length-beyond-file claims 60000 bytes of
    // header.
    const std::vector<std::tuple<std::string, std::string, int>> cases = {
        {"empty", "", 3343},
        {"text", "Hello, this is text and no table at all.\r\n", 3343},
        {"garbage", garbage(5000, 4), 3343},
        {"cut-header", goodHeader.substr(0, 40), 3343},
        {"no-fields", dbfHeader(0, 33, 1, {}), 3343},
        {"zero-width", dbfHeader(0, 65, 1, {{"A", 'C', 0}}), 3343},
        {"no-name", dbfHeader(0, 65, 6, {{"", 'C', 5}}), 3343},
        {"same-names", dbfHeader(0, 97, 11, {{"A", 'C', 5}, {"a", 'C', 5}}), 3343},
        {"fields-exceed-record", dbfHeader(0, 97, 5, two), 3343},
        {"header-length-beyond-file", dbfHeader(0, 60000, 10, two), 3343},
        {"record-length-0", dbfHeader(0, 97, 0, two), 3343},
        {"bad-type", dbfHeader(0, 65, 6, {{"A", '\x01', 5}}), 3343},
        // Counts beyond the file's records read what is there; a deleted record is skipped.
        {"count-too-large", dbfHeader(0xFFFFFFFFu, 97, 10, two) + records, 0},
        {"good", goodHeader + records, 0},
    };
    for (const auto& [name, bytes, number] : cases) {
        SCOPED_TRACE(name);
        writeFile(folder / (name + ".dbf"), bytes);
        // A fresh database is opened after the file is written, and the table is named by its file
        // name without the ending.
        auto db = defaultEngine().openDatabase(folder.path(), false, true, "dBase IV;");
        std::vector<std::vector<std::string>> rows;
        EXPECT_EQ(errorNumber([&] { rows = test::allRows(*db->openRecordset("SELECT * FROM [" + name + "];")); }),
                  number);
        if (number == 0) {
            EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"abcde", "12"}}));
        }
        // The file is removed so that each case's folder holds only its own table.
        std::filesystem::remove(folder / (name + ".dbf"));
    }
}

// A file that cannot be read is still listed, with no fields. Opening it gives 3343, while a name
// with no file behind it gives 3078.
TEST(HostileInput, DamagedTablesAreListedWithoutFields) {
    TempFolder folder;
    writeFile(folder / "broken.dbf", "garbage");
    auto db = defaultEngine().openDatabase(folder.path(), false, true, "dBase IV;");
    const auto defs = db->tableDefs();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_TRUE(defs[0].fields.empty());
    EXPECT_EQ(errorNumber([&] { db->openRecordset("broken"); }), 3343);
    EXPECT_EQ(errorNumber([&] { db->openRecordset("SELECT * FROM [missing]"); }), 3078);
}

}  // namespace
}  // namespace kyd::platform::tabledb
