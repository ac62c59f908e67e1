// Loading the language file and translating texts.
//
// The language file is a sequence of comma-separated fields: texts in double
// quotes, numbers written plainly, records ending at line ends.
#include "viewer/translation/clsDSSlng.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/messages/MessageService.h"
#include "platform/runtime/Runtime.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"

namespace fs = std::filesystem;
using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;

namespace kyd::translation {

namespace {

// The number and description are shown in the Abort/Retry/Ignore message.
struct ReadError {
    int number;
    std::string description;
};

// Sequential field reader with the rules of the classic "Input #" statement.
class FieldReader {
public:
    // Works on its own copy of the content; pos_ is the byte offset of the next unread character.
    explicit FieldReader(std::string text) : text_(std::move(text)) {}

    // Whitespace and line ends are skipped first, so trailing blank lines do not count as another
    // field.
    bool atEnd() {
        skipBlanksAndLineEnds();
        return pos_ >= text_.size();
    }

    // A quoted field ends at the next quote (there is no escape for quotes) or at the end of the
    // text if unclosed; for `"Open" x,` it gives "Open". An unquoted field runs to a comma or line
    // end and is trimmed.
    std::string field() {
        skipBlanksAndLineEnds();
        // Reading past the end is the only read error (62).
        if (pos_ >= text_.size()) throw ReadError{62, "Input past end of file"};
        std::string value;
        if (text_[pos_] == '"') {
            size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos) close = text_.size();
            value = text_.substr(pos_ + 1, close - pos_ - 1);
            // Steps past the closing quote only if there was one.
            pos_ = close < text_.size() ? close + 1 : close;
            // anything up to the delimiter is dropped
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
                   text_[pos_] != '\r')
                ++pos_;
        } else {
            size_t start = pos_;
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
                   text_[pos_] != '\r')
                ++pos_;
            value = kyd::base::trim(std::string_view(text_).substr(start, pos_ - start));
        }
        skipDelimiter();
        return value;
    }

    // Bytes not read yet: no more fields than this can follow, as every field
    // takes at least one byte (its text or its delimiter).
    size_t remaining() const { return text_.size() - pos_; }

    // Moves to just after the next '\n'; used for records whose fields are not needed.
    void skipLine() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        if (pos_ < text_.size()) ++pos_;
    }

private:
    void skipBlanksAndLineEnds() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                text_[pos_] == '\n'))
            ++pos_;
    }
    // After spaces and tabs, at most one delimiter is consumed, with CRLF counting as one, so
    // "a,,b" reads as "a", "" and "b".
    void skipDelimiter() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        if (pos_ >= text_.size()) return;
        if (text_[pos_] == ',') {
            ++pos_;
        } else if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        } else if (text_[pos_] == '\n') {
            ++pos_;
        }
    }

    std::string text_;
    size_t pos_ = 0;
};

// For example "#TRUE#" and "-1" give true, "0" and "" give false; anything else goes through val.
bool toFlag(const std::string& text) {
    std::string t = kyd::base::toUpper(kyd::base::trim(text));
    if (t == "TRUE" || t == "#TRUE#") return true;
    if (t == "FALSE" || t == "#FALSE#" || t.empty()) return false;
    return kyd::platform::runtime::val(t) != 0;
}

// The whole trimmed text must parse: "12.5" is numeric, "12a" is not. TranslateStr uses this to
// leave numbers unchanged.
bool isNumeric(const std::string& text) {
    std::string t = kyd::base::trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

void exclamation(const std::string& text) {
    kyd::platform::showMessage(text, kyd::base::programName(), MsgIcon::Exclamation);
}

// The user answered Abort to a read error.
struct LoadAborted {};

// Reads one field; a read error is reported with Abort, Retry and Ignore.
// Ignore gives an empty field and marks the file as damaged: later read errors
// of the same load give empty fields without another message, so that one
// malformed file never asks more than once.
std::string readField(FieldReader& reader, int itemNumber, bool& ignoring) {
    // Retry repeats the read from the same position.
    for (;;) {
        try {
            return reader.field();
        } catch (const ReadError& e) {
            if (ignoring) return {};
            std::string text = "Error " + kyd::base::strNumber(static_cast<long long>(e.number)) +
                               " ( " + e.description + ") reading item " +
                               kyd::base::strNumber(static_cast<long long>(itemNumber)) +
                               " in LoadLanguage.\nSource: " + kyd::base::programName();
            MsgResult answer = kyd::platform::showMessage(
                text, kyd::base::programName(), MsgIcon::Question, MsgButtons::AbortRetryIgnore);
            if (answer == MsgResult::Abort) {
                // The program is ended first; LoadAborted then unwinds to Load, which empties the
                // list and the table.
                kyd::base::subEndProgram();
                throw LoadAborted{};
            }
            if (answer == MsgResult::Ignore) {
                ignoring = true;
                return {};
            }
        }
    }
}

// The count of a list record (-99 or -98) as a whole number, below 0 as -1;
// nullopt when the rest of the file cannot hold that many fields.
std::optional<int> listCount(const std::string& text, const FieldReader& reader) {
    // val and trunc turn "3.7" into 3 and "-2" into -1. The bound on remaining() stops a huge
    // count from driving long loops of empty reads.
    const double count = std::trunc(kyd::platform::runtime::val(text));
    if (std::isnan(count) || count > static_cast<double>(reader.remaining()) ||
        count > std::numeric_limits<int>::max())
        return std::nullopt;
    return count < 0 ? -1 : static_cast<int>(count);
}

}  // namespace

// The list is not owned; it must outlive this object and must be set before Load.
void clsDSSlng::SetListBox(LookupList* list) {
    list_ = list;
    if (list_ && !list_->sorted())
        exclamation("The listbox for the Language Class should be sorted!");
}

void clsDSSlng::clearTable() {
    table_.clear();
    loaded_ = false;
}

// index_ is -1 whenever no language could be loaded.
bool clsDSSlng::Load() {
    loaded_ = false;
    std::error_code ec;
    if (file_.empty() || !fs::is_regular_file(file_, ec)) {
        clearTable();
        index_ = -1;
        return false;
    }
    if (!list_) {
        exclamation("First assign ListBox (.SetListBox =)");
        clearTable();
        index_ = -1;
        return false;
    }
    std::string content;
    {
        // The whole file is read at once in binary mode; an unreadable file gives empty content,
        // which loadContent rejects without a message.
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        content = buf.str();
    }
    try {
        return loadContent(content);
    } catch (const LoadAborted&) {
        list_->clear();
        clearTable();
        index_ = -1;
        return false;
    }
}

bool clsDSSlng::loadContent(const std::string& content) {
    // Column 0 holds the keys, so a requested index of 0 or less means the first language column.
    int requested = index_ > 0 ? index_ : 1;
    bool ignoring = false;  // the user chose Ignore for a read error of this file
    // A file already reported as unreadable is rejected without a second message.
    const auto reject = [this, &ignoring](const std::string& what) {
        if (!ignoring) exclamation("File " + file_ + what);
        index_ = -1;
        return false;
    };
    const auto invalidFile = [&reject] { return reject(" is not a valid languagefile!"); };

    // Header pass. A later language or active list replaces an earlier one.
    FieldReader header(content);
    int n = -1;
    int k = -1;
    std::vector<bool> flags;
    names_.clear();
    // The header pass ends once both a -99 (names) and a -98 (flags) record have been read, or at
    // the end of the file; -1 checks the version, and every other record is skipped line by line.
    while (!(n >= 0 && k >= 0) && !header.atEnd()) {
        double number = kyd::platform::runtime::val(readField(header, 1, ignoring));
        if (number == -1) {
            std::string word = readField(header, 2, ignoring);
            if (word != "Version") return invalidFile();
            double version = kyd::platform::runtime::val(readField(header, 3, ignoring));
            if (version < 1.0) return reject(" is not a valid version languagefile!");
        } else if (number == -99) {
            const std::optional<int> count = listCount(readField(header, 2, ignoring), header);
            if (!count) return invalidFile();
            n = *count;
            // A names record without names ends the load with no message and leaves index_
            // unchanged.
            if (n < 1) return false;
            names_.clear();
            // names_[0] names the key column, which is why Count subtracts 1.
            for (int i = 0; i < n; ++i) names_.push_back(readField(header, i + 3, ignoring));
        } else if (number == -98) {
            const std::optional<int> count = listCount(readField(header, 2, ignoring), header);
            if (!count) return invalidFile();
            // A negative flag count means no flags.
            k = std::max(*count, 0);
            flags.clear();
            for (int i = 0; i < k; ++i) flags.push_back(toFlag(readField(header, i + 3, ignoring)));
        } else {
            header.skipLine();
        }
    }
    if (n < 1) return false;
    // A request past the last language column falls back to column 1.
    if (requested > n - 1) requested = 1;
    // The flags are used only when there is one per column; with 3 names and 2 flags every column
    // counts as active.
    active_ = (k == n) ? flags : std::vector<bool>(static_cast<size_t>(n), true);
    // With only a key column (n = 1) requested is 1, no column 1 exists and the loop finds none,
    // so the load fails.
    if (requested >= n || !active_[requested]) {
        int found = -1;
        for (int i = 1; i < n; ++i)
            if (active_[i]) {
                found = i;
                break;
            }
        if (found < 0) {
            index_ = -1;
            return false;
        }
        requested = found;
    }

    // Entry pass
    FieldReader entries(content);
    list_->clear();
    table_.clear();
    // The entry pass reads the content again from the start. Records numbered below 1 (the -1, -99
    // and -98 header records and 0) are skipped; every other record supplies n fields.
    while (!entries.atEnd()) {
        double number = kyd::platform::runtime::val(readField(entries, 1, ignoring));
        if (number < 1) {
            entries.skipLine();
            continue;
        }
        std::string key;
        std::string translation;
        for (int i = 0; i < n; ++i) {
            std::string text = readField(entries, i + 2, ignoring);
            if (i == 0) key = text;
            if (i == requested) translation = text;
        }
        // The "&language" entry, matched ignoring case, is not added as a translation.
        if (kyd::base::toLower(key) == "&language") continue;
        table_.push_back(translation);
        // itemData is the 1-based table index; translationAt subtracts 1.
        list_->add(key, static_cast<int>(table_.size()));
    }
    // Sorting makes the positions valid for findKey, translationAt and keyAt.
    list_->finish();
    if (table_.empty()) {
        list_->clear();
        index_ = -1;
        return false;
    }
    index_ = static_cast<short>(requested);
    std::error_code ec;
    // If the file time cannot be read, loadedTime_ stays empty and fileUnchangedSinceLoad returns
    // false, so a later SetLanguage is refused.
    loadedTime_ = fs::last_write_time(file_, ec);
    if (ec) loadedTime_.reset();
    loaded_ = true;
    return true;
}

// The key column is not counted as a language.
int clsDSSlng::Count() const { return loaded_ ? static_cast<int>(names_.size()) - 1 : 0; }

// Valid indices run from 1 to Count(); anything else gives "".
std::string clsDSSlng::Name(int index) const {
    if (!loaded_ || index < 1 || index > Count()) return {};
    return names_[index];
}

bool clsDSSlng::Active(int index) const {
    if (!loaded_ || index < 1 || index > Count()) return false;
    // active_ has n entries and Count() is n - 1, so the index is in range.
    return active_[index];
}

int clsDSSlng::findKey(const std::string& caption) const {
    if (!loaded_ || !list_) return -1;
    return list_->findExact(caption);
}

// The loaded_ flag is not checked here; after clearTable the table is empty, so any position gives
// "".
std::string clsDSSlng::translationAt(int position) const {
    if (!list_ || position < 0 || position >= list_->count()) return {};
    int entry = list_->itemData(position);
    if (entry < 1 || entry > static_cast<int>(table_.size())) return {};
    return table_[entry - 1];
}

std::string clsDSSlng::keyAt(int position) const {
    if (!list_ || position < 0 || position >= list_->count()) return {};
    return list_->text(position);
}

// Blank, numeric and unknown texts come back unchanged. A key with an empty translation returns
// the key as the file writes it: "file" matching "File" gives "File".
std::string clsDSSlng::TranslateStr(const std::string& text) const {
    if (!loaded_ || kyd::base::trim(text).empty() || isNumeric(text)) return text;
    int position = findKey(text);
    if (position < 0) return text;
    std::string translation = translationAt(position);
    if (kyd::base::trim(translation).empty()) return keyAt(position);
    return translation;
}

// With no recorded load time the file counts as changed.
bool clsDSSlng::fileUnchangedSinceLoad(const std::string& path) const {
    if (!loadedTime_) return false;
    std::error_code ec;
    auto now = fs::last_write_time(path, ec);
    if (ec) return false;
    auto diff = now > *loadedTime_ ? now - *loadedTime_ : *loadedTime_ - now;
    // 5.78e-05 days, about five seconds
    return std::chrono::duration<double>(diff).count() <= 5.78e-05 * 86400.0;
}

// One language object for the program, created on first use.
clsDSSlng& languageClass() {
    static clsDSSlng instance;
    return instance;
}

// Shortcut to the program's language object.
std::string TranslateStr(const std::string& text) { return languageClass().TranslateStr(text); }

}  // namespace kyd::translation
