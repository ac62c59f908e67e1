// Tests of the settings-file routines and the system settings.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ini/Profile.h"
#include "platform/ini/ProfileLines.h"
#include "platform/ini/SystemSettings.h"
#include "platform/runtime/LocaleInfo.h"

namespace fs = std::filesystem;
using namespace kyd::platform;
using std::nullopt;
using std::string;

namespace {

// Each test works in its own temporary folder holding settings.ini.
class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep the folders of parallel runs and of different
        // tests apart.
        dir_ = fs::temp_directory_path() /
               ("kyd_ini_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run of the same test go first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "settings.ini").string();
    }
    void TearDown() override {
        // A test may leave the folder without write permission; restoring it lets remove_all
        // delete the contents.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    void put(const string& bytes) const { put(file_, bytes); }
    // Binary mode, so CR LF and NUL bytes reach the file exactly as given.
    static void put(const string& path, const string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    string content() const {
        std::ifstream in(file_, std::ios::binary);
        return string(std::istreambuf_iterator<char>(in), {});
    }
    // Shows that writes leave no temporary file beside settings.ini.
    std::vector<string> folderEntries() const {
        std::vector<string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    string get(const std::optional<string>& section, const std::optional<string>& key,
               const string& def = "DEF", std::size_t size = 1000) const {
        string out;
        const std::size_t n = profile::getString(file_, section, key, def, out, size);
        // For a value the returned count is the text's length; a list ends in a final NUL that is
        // not counted.
        EXPECT_EQ(n, section && key ? out.size() : out.size() - 1);
        return out;
    }

    fs::path dir_;
    string file_;
};

// One file with every reading rule, read with LF and with CR LF line ends.
const char* const kRulesFile =
    "junk before any section\n"
    "[General]\n"
    "Key1=value1\n"
    "  KEY2  =   spaced value   \n"
    "Quoted=\"  inner  \"\n"
    "Single='x y'\n"
    "Lone=\"open\n"
    "Mixed=\"a'\n"
    "Empty=\n"
    "Blank=    \n"
    "Dup=first\n"
    "Dup=second\n"
    "Eq=a=b\n"
    "NoEquals line\n"
    "\n"
    "[ Spaced Name ]\n"
    "a=1\n"
    "[general]\n"
    "Key1=shadowed\n"
    "OnlyInCopy=2\n"
    "[Last]\n"
    "tail=end";

// Names each followed by a NUL, and the final NUL.
string nameList(std::initializer_list<const char*> names) {
    // Every list ends with one extra NUL, so an empty list is a single NUL.
    string list;
    for (const char* name : names) list += string(name) + '\0';
    return list + '\0';
}

struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

const ReadCase kReadCases[] = {
    {"General", "Key1", "D", "value1"},
    {"GENERAL", "key1", "D", "value1"},        // case-insensitive names
    {"General", "Key2", "D", "spaced value"},  // blanks around key, "=" and value
    {" General ", " Key2 ", "D", "spaced value"},
    {"General", "Quoted", "D", "  inner  "},  // quotes removed, inner blanks kept
    {"General", "Single", "D", "x y"},
    {"General", "Lone", "D", "\"open"},  // a lone opening quote stays
    {"General", "Mixed", "D", "\"a'"},
    {"General", "Empty", "D", ""},  // present but empty: not the default
    {"General", "Blank", "D", ""},
    {"General", "Dup", "D", "first"},  // the first key wins
    {"General", "Eq", "D", "a=b"},
    {"General", "NoEquals line", "D", "D"},  // a line without "=" is no key
    {"General", "OnlyInCopy", "D", "D"},     // the first section wins
    {"Spaced Name", "a", "D", "1"},
    {"Last", "tail", "D", "end"},              // last line without a line end
    {"General", "Missing", "def  \t", "def"},  // trailing blanks of the default removed
    {"General", "Missing", "  def", "  def"},
    {"Nowhere", "Key1", "", ""},
};

}  // namespace

TEST_F(IniFileTest, ReadsByTheProfileRulesWithLfAndCrLf) {
    // The same cases run on LF and CR LF files, so a CR must never end up inside a name or value.
    for (const bool crlf : {false, true}) {
        string text = kRulesFile;
        if (crlf) {
            string converted;
            // Every LF becomes CR LF; the last line has none and gets none.
            for (char c : text) converted += c == '\n' ? string("\r\n") : string(1, c);
            text = converted;
        }
        put(text);
        for (const ReadCase& c : kReadCases) {
            EXPECT_EQ(get(string(c.section), string(c.key), c.defaultValue), c.expected)
                << "[" << c.section << "] " << c.key << (crlf ? " (CR LF)" : " (LF)");
        }
        // The lowercase copy [general] is not listed again, and the junk line before any section
        // belongs to none.
        EXPECT_EQ(get(nullopt, nullopt), nameList({"General", "Spaced Name", "Last"}));
        // Only the first General section's keys, each once, in the file's spelling; the line
        // without "=" is left out.
        EXPECT_EQ(get(string("general"), nullopt),
                  nameList({"Key1", "KEY2", "Quoted", "Single", "Lone", "Mixed", "Empty", "Blank",
                            "Dup", "Eq"}));
        // An unknown section gives the empty list, a single NUL.
        EXPECT_EQ(get(string("Nowhere"), nullopt), nameList({}));
    }
}

TEST_F(IniFileTest, RawValueKeepsTheQuotesForListsToSplit) {
    put("[S]\n k = \"a\",\"b\" \nq='x'\ne=\n[s]\nlate=1\n");
    // Trimmed, but the quotes stay, so "a","b" can still be split.
    EXPECT_EQ(profile::getRawValue(file_, "s", "K"), "\"a\",\"b\"");
    EXPECT_EQ(profile::getRawValue(file_, "S", "q"), "'x'");
    EXPECT_EQ(profile::getRawValue(file_, "S", "e"), "");
    // nullopt, unlike "" for an empty value, marks a key that is absent from the first [S].
    EXPECT_EQ(profile::getRawValue(file_, "S", "late"), nullopt);  // only the first section counts
    EXPECT_EQ(profile::getRawValue(file_, "T", "k"), nullopt);
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndEmptyLists) {
    file_ = (dir_ / "absent.ini").string();
    // The default loses its trailing blank, as any default does.
    EXPECT_EQ(get(string("S"), string("k"), "fallback "), "fallback");
    EXPECT_EQ(get(nullopt, nullopt), nameList({}));
    EXPECT_EQ(profile::getInt(file_, "S", "k", 17), 17);
    // Reading never creates the file.
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(IniFileTest, FolderOrPipeInPlaceOfTheFileReadsAsMissing) {
    // A folder named settings.ini: the read falls back to the default and the write fails.
    fs::create_directory(file_);
    EXPECT_EQ(get(string("S"), string("k"), "d"), "d");
    EXPECT_FALSE(profile::writeString(file_, "S", string("k"), string("v")));
    fs::remove(file_);
    // A FIFO with no writer; opening it for reading in the usual way would wait for one.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(get(string("S"), string("k"), "d"), "d");  // must not block
    EXPECT_FALSE(profile::writeString(file_, "S", string("k"), string("v")));
}

TEST_F(IniFileTest, HugeListsAndLineCountsStayFastAndBounded) {
    string text;
    // 200000 sections of one key each, then two million blank lines and a second [s0].
    for (int i = 0; i < 200000; ++i)
        text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    text += string(2000000, '\n') + "[s0]\nk=dup\n";
    put(text);
    string out;
    // With 100 bytes the list is cut, and a cut list returns size - 2.
    EXPECT_EQ(profile::getString(file_, nullopt, nullopt, "", out, 100), 98u);
    // 16 MiB holds the whole list.
    const std::size_t all = profile::getString(file_, nullopt, nullopt, "", out, 1u << 24);
    EXPECT_EQ(all + 1, out.size());
    // 200000 names plus the final NUL; the second [s0] adds none.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\0'), 200001);  // duplicates listed once
    EXPECT_EQ(get(string("s199999"), string("k")), "199999");
    // Names match ignoring case, and the first s0 wins over the later one holding dup.
    EXPECT_EQ(get(string("S0"), string("K")), "0");
}

TEST_F(IniFileTest, BufferSizeCutsValuesAndLists) {
    put("[S]\nk=abcdef\n[T]\nx=1\n");
    struct Case {
        std::optional<string> section, key;
        std::size_t size;
        std::size_t returned;
        string out;
    };
    // A value returns at most size - 1, keeping room for its NUL; a cut list returns size - 2,
    // e.g. size 4 keeps "S\0" and the final NUL and returns 2.
    const Case cases[] = {
        {"S", "k", 7, 6, "abcdef"},  // fits with its terminating NUL
        {"S", "k", 6, 5, "abcde"},   // cut to size - 1
        {"S", "k", 1, 0, ""},
        {"S", "k", 0, 0, ""},
        {"S", "none", 3, 2, "DE"},                        // the default is cut alike
        {nullopt, nullopt, 5, 4, string("S\0T\0\0", 5)},  // "S\0T\0" and the final NUL fit
        {nullopt, nullopt, 4, 2, string("S\0\0", 3)},     // cut: size - 2
        {nullopt, nullopt, 3, 1, string("S\0", 2)},
        {nullopt, nullopt, 1, 0, ""},
        {string("S"), nullopt, 3, 2, string("k\0\0", 3)},
        {string("S"), nullopt, 2, 0, string("\0", 1)},
    };
    for (const Case& c : cases) {
        // The "stale" start shows every call replaces out, even when nothing fits.
        string out = "stale";
        EXPECT_EQ(profile::getString(file_, c.section, c.key, "DEF", out, c.size), c.returned)
            << "size " << c.size;
        EXPECT_EQ(out, c.out) << "size " << c.size;
    }
}

TEST_F(IniFileTest, EmbeddedNulEndsNamesAndDefaults) {
    put("[S]\nk=v\n");
    // Everything from the first NUL of a name on is ignored.
    EXPECT_EQ(get(string("S\0junk", 6), string("k\0x", 3)), "v");
    // The default is cut at its NUL too.
    EXPECT_EQ(get(string("S"), string("q"), string("de\0f", 4)), "de");
}

TEST_F(IniFileTest, IntegerReadTakesTheLeadingNumber) {
    put("[N]\na=42\nb= -7 \nc=+5\nd=12abc\ne=abc\nf=\ng=99999999999\nh=-99999999999\n"
        "i='15'\nj=3.9\n");
    struct Case {
        const char* key;
        int expected;
    };
    // "abc" is present and gives 0, an empty value gives the default 555; overflows clamp to
    // INT_MAX and INT_MIN, quotes are removed and "3.9" stops at the dot.
    const Case cases[] = {{"a", 42}, {"b", -7},  {"c", 5},        {"d", 12},
                          {"e", 0},  {"f", 555}, {"g", INT_MAX},  {"h", INT_MIN},
                          {"i", 15}, {"j", 3},   {"missing", 555}};
    for (const Case& c : cases) {
        EXPECT_EQ(profile::getInt(file_, "N", c.key, 555), c.expected) << c.key;
    }
}

TEST_F(IniFileTest, ReadsTheFileAnewOnEveryCall) {
    put("[S]\nk=old\n");
    EXPECT_EQ(get(string("S"), string("k")), "old");
    // Rewritten between reads, so no earlier content may answer.
    put("[S]\nk=new\n");
    EXPECT_EQ(get(string("S"), string("k")), "new");
}

TEST_F(IniFileTest, WritesChangeOnlyTheLinesTheyConcern) {
    // Garbage, a NUL byte and bytes that are not UTF-8 must survive the rewrite.
    const string garbage = string("\xff\xfe garbage \x80\x81", 14) + string(1, '\0') + "~";
    put("; comment\n" + garbage + "\n[General]\n  KEY1 = old value  \nOther=1\n\n\n[Next]\nz=9");

    // Matched ignoring case; the line keeps its leading blanks and spelling, and the old trailing
    // blanks go.
    EXPECT_TRUE(profile::writeString(file_, "general", string("key1"), string("new")));
    // A new key goes after the section's last key, above the blank lines before [Next].
    EXPECT_TRUE(profile::writeString(file_, "General", string("Added"), string("x y")));
    // z=9 was the last line and had no line end; one is added before z2.
    EXPECT_TRUE(profile::writeString(file_, "Next", string("z2"), string("10")));
    // An unknown section is appended at the end with its key.
    EXPECT_TRUE(profile::writeString(file_, "Fresh", string("k"), string("v")));

    EXPECT_EQ(content(), "; comment\n" + garbage +
                             "\n[General]\n  KEY1 = new\nOther=1\nAdded=x y\n\n\n"
                             "[Next]\nz=9\nz2=10\n[Fresh]\nk=v\n");
    EXPECT_EQ(get(string("General"), string("Key1")), "new");
}

TEST_F(IniFileTest, ReplacesOnlyTheFirstOfDuplicateKeys) {
    put("[S]\nk=1\nk=2\nk=\n");
    // Only the first k is replaced, matched ignoring case and keeping the file's spelling.
    EXPECT_TRUE(profile::writeString(file_, "S", string("K"), string("3")));
    EXPECT_EQ(content(), "[S]\nk=3\nk=2\nk=\n");
    put("[S]\nk=\n");
    // A key present with an empty value is filled in place, not added again.
    EXPECT_TRUE(profile::writeString(file_, "S", string("k"), string("filled")));
    EXPECT_EQ(content(), "[S]\nk=filled\n");
}

TEST_F(IniFileTest, NewKeyInSectionWithoutKeysGoesBelowTheHeader) {
    put("[Empty]\n\n[Other]\na=1\n");
    EXPECT_TRUE(profile::writeString(file_, "Empty", string("k"), string("v")));
    // Right under the header, not after the blank line that ends the section.
    EXPECT_EQ(content(), "[Empty]\nk=v\n\n[Other]\na=1\n");
}

TEST_F(IniFileTest, NewLinesFollowTheFileLineEnds) {
    // The file's first line end is CR LF, so every added line uses it too.
    put("[S]\r\na=1\r\nlast=x");
    EXPECT_TRUE(profile::writeString(file_, "S", string("b"), string("2")));
    EXPECT_TRUE(profile::writeString(file_, "T", string("c"), string("3")));
    EXPECT_TRUE(profile::writeString(file_, "S", string("a"), string("11")));
    EXPECT_EQ(content(), "[S]\r\na=11\r\nlast=x\r\nb=2\r\n[T]\r\nc=3\r\n");

    put("[S]\na=1");  // no final line end: one is added before appended lines
    EXPECT_TRUE(profile::writeString(file_, "U", string("k"), string("v")));
    EXPECT_EQ(content(), "[S]\na=1\n[U]\nk=v\n");
}

TEST_F(IniFileTest, WritingTheSameValueAgainLeavesTheLineAsItIs) {
    struct Case {
        const char* line;
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {"Language= 1", " 1", "Language= 1"},  // once added a blank on every write
        {"Language=1", " 1", "Language= 1"},
        {"Language=  1", " 1", "Language= 1"},
        {"  LANGUAGE = old  ", "new", "  LANGUAGE = new"},  // blanks of the line kept
        {"Language = old", "\tnew", "Language =\tnew"},     // the value's own blanks replace them
        {"Language =", " 1", "Language = 1"},
    };
    for (const Case& c : cases) {
        put(string("[S]\n") + c.line + "\n");
        // Three runs: the first must give the final form and the later ones change nothing.
        for (int run = 0; run < 3; ++run) {
            ASSERT_TRUE(profile::writeString(file_, "S", string("Language"), string(c.value)));
            EXPECT_EQ(content(), string("[S]\n") + c.written + "\n") << c.line << " run " << run;
        }
    }
}

namespace {

// Every key of every section as the routines read it: section and key names in
// lower case, each key's value; the first section and key of a name count.
std::map<std::pair<string, string>, string> readableKeys(const string& file) {
    const auto list = [&](const std::optional<string>& section) {
        string out;
        profile::getString(file, section, nullopt, "", out, 1u << 20);
        std::vector<string> names;
        // The list is NUL-separated; an empty name ends it, which is how the final NUL is reached.
        for (std::size_t at = 0; at < out.size() && out[at] != '\0';) {
            const std::size_t end = out.find('\0', at);
            names.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        return names;
    };
    const auto lower = [](string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::map<std::pair<string, string>, string> keys;
    // One MiB of room, far more than these small files need, so no list is cut.
    std::vector<string> sections = list(nullopt);
    sections.push_back("");  // an empty section name is not listed but still read
    for (const string& section : sections) {
        for (const string& key : list(section)) {
            string value;
            profile::getString(file, section, key, "<default>", value, 1u << 20);
            // emplace keeps the first entry under a lowercase name, as the reader keeps the first
            // key.
            keys.emplace(std::make_pair(lower(section), lower(key)), value);
        }
    }
    return keys;
}

// Makes CR, LF and tab visible in failure messages.
string escaped(const string& text) {
    string out;
    for (char c : text) {
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : string(1, c);
    }
    return out;
}

// A key of nullopt deletes the whole section; a value of nullopt deletes the key.
struct Write {
    string section;
    std::optional<string> key, value;
};

}  // namespace

// A write changes only the key (or section) it names, and one that reports
// success reads back; a refused write leaves the file alone. Hostile files
// found by fuzzing first, then a fixed-seed sweep of small random files.
TEST_F(IniFileTest, WritesChangeHowNothingElseReadsAndReadBack) {
    // Files found by fuzzing, each paired with one write.
    std::vector<std::pair<string, Write>> cases = {
        {"[A]\nx=1\r", {"B", "y", "2"}},  // a final bare CR is a line end before and after
        {"[A]\nx=1\r", {"A", "y", "2"}},   {"[A]\nx=1\r", {"A", "x", "3"}},
        {"[\r", {"", "x", "1"}},  // "[" and a final CR: a section with an empty name
        {"[\r", {"A", "x", "1"}},          {"[A]\r", {"A", "x", "1"}},
        {"[A]\n[x=1\n", {"A", "[x", "1"}},  // a key line starting with "[" would be a header
        {"x=1\r\r", {"A", "x", "1"}},      {"[A]\nx=1\ry=2\n", {"A", "y", "3"}},
    };
    // Lone brackets, quotes, bare CRs and half lines give random files malformed headers and mixed
    // line ends.
    const char* const pieces[] = {"[",  "]",  "A",    "a",  "B",     "x",     "X",
                                  "y",  "=",  " ",    "\t", "\"",    "'",     "1",
                                  "\r", "\n", "\r\n", ";",  "[A]\n", "x=1\n", "[B]\r\n"};
    const char* const sections[] = {"A", "a", "B", "C", " A", "", "[A"};
    const char* const keys[] = {"x", "X", "y", " x ", "\"x", "x y", "[x"};
    const char* const values[] = {"1",  " 1",  "\"1\"", "'q'", "",     " ",
                                  "\"", "a b", "=",     "[A]", "x\ty", "\"a\"b\""};
    // A fixed seed gives the same 300 files every run, so a failure can be reproduced.
    std::mt19937 random(20261213);
    const auto pick = [&random](std::size_t count) {
        return static_cast<std::size_t>(random() % count);
    };
    for (int i = 0; i < 300; ++i) {
        string text;
        // Up to 24 pieces, possibly none, which gives an empty file.
        for (std::size_t n = pick(25); n > 0; --n) text += pieces[pick(std::size(pieces))];
        // One write in eight deletes a section; of the key writes, one in six deletes the key.
        Write write{sections[pick(std::size(sections))], nullopt, nullopt};
        if (pick(8) != 0) write.key = keys[pick(std::size(keys))];
        if (write.key && pick(6) != 0) write.value = values[pick(std::size(values))];
        cases.emplace_back(text, write);
    }

    for (const auto& [text, write] : cases) {
        const string what = "file \"" + escaped(text) + "\", write [" + write.section + "] " +
                            write.key.value_or("(section)") + " = " +
                            escaped(write.value.value_or("(delete)"));
        put(text);
        // Everything readable before the write, to compare with what is readable after.
        auto before = readableKeys(file_);
        const bool written = profile::writeString(file_, write.section, write.key, write.value);
        auto after = readableKeys(file_);
        if (!written) {
            // A refused write must leave the bytes exactly as they were.
            EXPECT_EQ(content(), text) << what;
            continue;
        }
        // The target is named as readableKeys names it: trimmed and in lower case.
        string section(profile::trimBlanks(write.section));
        for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (write.key) {
            string key(profile::trimBlanks(*write.key));
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            string readBack = "<default>";
            profile::getString(file_, write.section, write.key, "<default>", readBack, 1u << 20);
            // A written value reads back trimmed and unquoted; a deleted key reads as the default.
            const string expected =
                write.value ? string(profile::unquote(profile::trimBlanks(*write.value)))
                            : string("<default>");
            EXPECT_EQ(readBack, expected) << what;
            // With the written key taken out of both maps, nothing else may differ.
            before.erase({section, key});
            after.erase({section, key});
        } else {
            // A section delete must leave no key of that section, while every other section reads
            // as before.
            std::erase_if(before, [&](const auto& entry) { return entry.first.first == section; });
            EXPECT_EQ(
                std::count_if(after.begin(), after.end(),
                              [&](const auto& entry) { return entry.first.first == section; }),
                0)
                << what;
        }
        EXPECT_EQ(after, before) << what << "\nnow \"" << escaped(content()) << "\"";
    }
}

TEST_F(IniFileTest, CreatesAMissingFileButNotItsFolder) {
    EXPECT_TRUE(profile::writeString(file_, "S", string("k"), string("v")));
    EXPECT_EQ(content(), "[S]\nk=v\n");

    const fs::path inMissingFolder = dir_ / "no" / "such.ini";
    // The folder "no" does not exist, and the write fails rather than create it.
    EXPECT_FALSE(profile::writeString(inMissingFolder.string(), "S", string("k"), string("v")));
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
    const string original = "[A]\nk=1\nm=2\nK=3\n[B]\nx=1\n[a]\ny=4\n[C]\nz=5\n";
    put(original);
    // Every k of [A] goes, K=3 included, but the keys of [a] stay.
    EXPECT_TRUE(profile::writeString(file_, "A", string("k"), nullopt));
    EXPECT_EQ(content(), "[A]\nm=2\n[B]\nx=1\n[a]\ny=4\n[C]\nz=5\n");
    EXPECT_EQ(get(string("A"), string("k")), "DEF");

    // Deleting a section removes both [A] and [a].
    EXPECT_TRUE(profile::writeString(file_, "a", nullopt, nullopt));  // every copy of it
    EXPECT_EQ(content(), "[B]\nx=1\n[C]\nz=5\n");

    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(profile::writeString(file_, "B", string("none"), nullopt));
    EXPECT_TRUE(profile::writeString(file_, "None", nullopt, nullopt));
    EXPECT_EQ(content(), "[B]\nx=1\n[C]\nz=5\n");
    const string absent = (dir_ / "absent.ini").string();
    // Deleting from a file that does not exist succeeds and creates no file.
    EXPECT_TRUE(profile::writeString(absent, "S", string("k"), nullopt));
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(IniFileTest, RefusesWritesThatWouldBreakTheFileStructure) {
    const string original = "[S]\nk=v\n";
    put(original);
    // A line end in a value would start a new line, here a key b; refused like "=" in a key, a
    // blank key, or "]" or a line end in a section name.
    EXPECT_FALSE(profile::writeString(file_, "S", string("k"), string("a\nb=c")));
    EXPECT_FALSE(profile::writeString(file_, "S", string("k"), string("a\rb")));
    EXPECT_FALSE(profile::writeString(file_, "S", string("a=b"), string("v")));
    EXPECT_FALSE(profile::writeString(file_, "S", string("  "), string("v")));
    EXPECT_FALSE(profile::writeString(file_, "S]x", string("k"), string("v")));
    EXPECT_FALSE(profile::writeString(file_, "S\n[T", string("k"), string("v")));
    EXPECT_EQ(content(), original);
}

TEST_F(IniFileTest, MegabyteValueIsWrittenAndRead) {
    // One MiB of 'v', written between two other keys.
    const string big(1 << 20, 'v');
    put("[S]\nbefore=1\n");
    ASSERT_TRUE(profile::writeString(file_, "S", string("big"), big));
    ASSERT_TRUE(profile::writeString(file_, "S", string("after"), string("2")));
    string out;
    // Room for the value and its NUL returns all 1,048,576 bytes.
    EXPECT_EQ(profile::getString(file_, string("S"), string("big"), "", out, big.size() + 1),
              big.size());
    EXPECT_EQ(out, big);
    // 1,000,000 bytes of room cut the value to 999,999.
    EXPECT_EQ(profile::getString(file_, string("S"), string("big"), "", out, 1000000), 999999u);
    EXPECT_EQ(get(string("S"), string("after")), "2");
}

TEST_F(IniFileTest, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    put("[S]\nk=1\n");
    // Mode 0640 must survive three rewrites.
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(profile::writeString(file_, "S", string("k"), std::to_string(i)));
    }
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The file itself is the only entry.
    EXPECT_EQ(folderEntries(), std::vector<string>{"settings.ini"});
}

TEST_F(IniFileTest, WriteThroughSymbolicLinkReplacesTheTarget) {
    put("[S]\nk=1\n");
    const fs::path link = dir_ / "link.ini";
    fs::create_symlink(file_, link);
    // The write follows the link: it stays a link, and the target gets the new value.
    ASSERT_TRUE(profile::writeString(link.string(), "S", string("k"), string("2")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(content(), "[S]\nk=2\n");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOriginalAndNoTemporaryFile) {
    const string original = "[S]\nk=1\n";
    put(original);
    // A file-size limit makes writing the temporary file fail, even for root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the 100000-byte value.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit 0 means the write was refused, as required; 1 means it claimed success.
        const bool written = profile::writeString(file_, "S", string("big"), string(100000, 'x'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    // The original is intact and the temporary file is gone.
    EXPECT_EQ(content(), original);
    EXPECT_EQ(folderEntries(), std::vector<string>{"settings.ini"});
}

TEST_F(IniFileTest, ReadOnlyFileOrFolderRefusesTheWrite) {
    // Root ignores these permissions, so the refusals would not show.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write read-only files and folders";
    const string original = "[S]\nk=1\n";
    put(original);
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    EXPECT_FALSE(profile::writeString(file_, "S", string("k"), string("2")));
    EXPECT_EQ(content(), original);

    ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
    // The file is writable but the folder is not; the write is still refused and may leave nothing
    // behind.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(profile::writeString(file_, "S", string("k"), string("2")));
    // Restored before reading, so the folder can be listed and later removed.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(content(), original);
    EXPECT_EQ(folderEntries(), std::vector<string>{"settings.ini"});
}

TEST(SystemSettings, CLocaleGivesNothingSoCallersUseTheirDefaults) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // In the C locale no date, decimal or time setting comes back, nor any under "windows".
    EXPECT_EQ(systemSetting("intl", "sShortDate"), nullopt);
    EXPECT_EQ(systemSetting("intl", "sDecimal"), nullopt);
    EXPECT_EQ(systemSetting("intl", "sTime"), nullopt);
    EXPECT_EQ(systemSetting("windows", "sShortDate"), nullopt);
}

TEST(SystemSettings, FollowTheProcessLocale) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    // Section and key names are matched ignoring case.
    const auto shortDate = systemSetting("INTL", "sshortdate");
    const auto decimal = systemSetting("intl", "sDecimal");
    // Back to C before the checks, so a failing check cannot leave later tests in the German
    // locale.
    std::setlocale(LC_ALL, "C");
    // The short date would give all time steps of a day one text: never offered.
    EXPECT_EQ(shortDate, nullopt);
    // The decimal separator of de_DE is a comma.
    EXPECT_EQ(decimal, ",");
}
