// The dataset access class: file types, error texts, file information and the
// common failure frame of its file operations.
#include "viewer/dataset/clsKyd.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/messages/MessageService.h"
#include "platform/text/Cp1252.h"
#include "viewer/base/IniAccess.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/TextFileLines.h"
#include "viewer/plt/AnsiText.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"
#include "viewer/plt/TvoError.h"

namespace kyd::dataset {

namespace {

std::string trim(std::string_view text) { return plt::trimBlanks(text); }

// The first n characters (not bytes) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t n) {
    // Walks byte by byte: each step moves past one lead byte and then past the continuation bytes
    // (10xxxxxx) that follow it. For "é1" (bytes C3 A9 31) and n = 1, pos ends at 2 and the result
    // is "é".
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < n; ++count) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

// Counts every byte that is not a UTF-8 continuation byte, so each character counts once whatever
// its byte length. funTypeOfFile uses this count to pad the type to three characters.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

constexpr const char* kCrLf = "\r\n";

}  // namespace

clsKyd::clsKyd() = default;
clsKyd::~clsKyd() = default;

void clsKyd::ClearLastError() { m_strLastError.clear(); }

// Keeps only the first failure text. Later failures, whether of the same or a following operation,
// leave strLastError as it is until ClearLastError empties it.
void clsKyd::noteFailure(const std::string& description) {
    if (m_strLastError.empty()) m_strLastError = description;
}

// A DatasetUnavailable carries its own code, the library's error of opening the file. Every other
// exception, including out-of-range and out-of-memory failures, falls through to
// kydUnexpectedEndOfFile with its text noted. A body that returns normally passes its own code
// through.
KydError clsKyd::guarded(const std::function<KydError()>& body) {
    try {
        return body();
    } catch (const DatasetUnavailable& e) {
        noteFailure(e.text);
        return e.code;
    } catch (const plt::TvoError& e) {
        noteFailure(e.description());
    } catch (const std::bad_alloc&) {
        noteFailure(kNotEnoughMemory);
    } catch (const std::exception& e) {
        noteFailure(e.what());
    } catch (...) {
        noteFailure("Unknown error");
    }
    return kydUnexpectedEndOfFile;
}

// For " matrixloc " the stored value is "MATRIXLOC". An unknown value shows a critical message box
// and sets the type to TABULAR, whatever it was before.
void clsKyd::strDBType(const std::string& value) {
    const std::string type = base::toUpper(trim(value));
    if (type == "TABULAR" || type == "MATRIXPAR" || type == "MATRIXLOC") {
        m_strDBType = type;
        return;
    }
    platform::showMessage("Error, unknown type for export database: " + type, "Kyd Class",
                          platform::MsgIcon::Critical);
    m_strDBType = "TABULAR";
}

std::string clsKyd::funErrInfo(KydError intErr) const {
    // Codes not listed here, such as 4 or 50, give "Unknown KYD error".
    switch (intErr) {
        case 0:
            return "Okay";
        case 1:
            return "Unable to determine filetype";
        case 2:
            return "File type not implemented in this version";
        case 3:
            return "File is not of indicated type";
        case 10:
            return "File does not exist";
        case 11:
            return "No free handle (unit)";
        case 12:
            return "File already open";
        case 13:
            return "File locked by other program";
        case 14:
            return "Access denied/file is read-only";
        case 15:
            return "Record locked by other program";
        case 16:
            return "Cannot lock file/record/share not installed";
        case 17:
            return "File not new";
        case 18:
            return "File write error";
        case 20:
            return "File does not contain wanted information";
        case 21:
            return "Unexpected end of file";
        case 22:
            return "Interface error";
        case 23:
            return "Required item missing";
        case 24:
            return "no data for combination";
        case 30:
            return "Too many parameters found for array space";
        case 31:
            return "Too many locations found for array space";
        case 32:
            return "Too many times found for array space";
        case 35:
            return "Nr. of parameters < 1";
        case 36:
            return "Nr. of locations < 1";
        case 37:
            return "Nr. of times < 1";
        case 40:
            return "Bad date/time format";
        case 41:
            return "RunId not equal";
        case 42:
            return "Par.  not equal";
        case 43:
            return "Loc.  not equal";
        case 44:
            return "Time  not equal";
        case 45:
            return "Mismatch in lower boundaries";
        case 91:
            return "Buffer space too small (warn ZR technical support)";
        case 92:
            return "No space left on device";
        case 99:
            return "Other error";
        default:
            return "Unknown KYD error";
    }
}

std::string clsKyd::funTypeOfFile(const std::string& strFile) const {
    // The extension is the text after the last dot, trimmed and lower-cased, then cut to three
    // characters.
    if (strFile.empty()) return "???";
    const std::size_t point = strFile.rfind('.');
    if (point == std::string::npos) return "???";
    std::string extension =
        firstCharacters(base::toLower(trim(std::string_view(strFile).substr(point + 1))), 3);
    extension.append(3 - std::min<std::size_t>(3, characterCount(extension)), ' ');
    return extension;
}

KydError clsKyd::funGetInfo(const std::string& strFileIn, std::string& strInfo) {
    return guarded([&]() -> KydError {
        const std::string strFile = strFileIn;
        const std::string type = funTypeOfFile(strFile);
        // The type comes from the name before existence is checked, and a missing file returns
        // kydFileDoesNotExist whatever its type.
        if (!base::FileExists(strFile)) return kydFileDoesNotExist;
        // History and map files read their run identifiers from the dataset already set through
        // Dataset(), not from strFile.
        if (type == "his" || type == "map") return getInfoPlt(strInfo);
        if (type == "fix") return getInfoFix(strFile, strInfo);
        // Interface files keep their information text in the General section under the key Info.
        // The text is converted to UTF-8 and trimmed, and an absent key gives an empty text.
        if (type == "kyd") {
            strInfo = trim(
                platform::text::textToUtf8(base::GetIniString("General", "Info", "", strFile)));
            return kydOkay;
        }
        // Any other type succeeds, with the file name itself as the information.
        strInfo = strFile;
        return kydOkay;
    });
}

KydError clsKyd::getInfoPlt(std::string& strInfo) {
    // Throws when no dataset is set; guarded then returns the stored opening error's code, or code
    // 21.
    requireDataset();
    const std::string line1 = trim(m_Dataset->RunID1());
    const std::string line2 = trim(m_Dataset->RunID2());
    const std::string line3 = trim(m_Dataset->RunID3());
    strInfo = line1 + kCrLf + line2 + kCrLf + line3;
    // The library's last error code is returned as the KYD code, so 0 means kydOkay. Its message
    // is kept only when no earlier failure text is noted.
    const std::int32_t code = plt::LastErrorCode();
    if (code != 0 && m_strLastError.empty()) m_strLastError = plt::LastErrorMessage();
    return static_cast<KydError>(code);
}

KydError clsKyd::getInfoFix(const std::string& strFile, std::string& strInfo) {
    TextFileLines lines(strFile);
    // A file of fewer than two lines reads as if the missing lines were blank.
    std::string line;
    lines.next(line);
    const std::string first = trim(platform::text::textToUtf8(line));
    lines.next(line);
    const std::string second = trim(platform::text::textToUtf8(line));
    // Each non-blank line ends with CRLF and a blank first line is dropped, so a file whose only
    // text is on line two gives just that line.
    strInfo = first.empty() ? std::string() : first + kCrLf;
    if (!second.empty()) strInfo += second + kCrLf;
    return kydOkay;
}

}  // namespace kyd::dataset
