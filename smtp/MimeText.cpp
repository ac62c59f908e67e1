// The MIME encodings of the message text and the subject.
#include "smtp/MimeText.h"

namespace kyd::smtp {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kMaxEncodedLine = 76;  // RFC 2045, soft-break "=" included
constexpr std::size_t kMaxWordBytes = 45;    // 60 base64 characters: a word of 72

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Advances past the line end at `i` (CR LF counts as one).
std::size_t skipLineEnd(std::string_view text, std::size_t i) {
    return (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? i + 2 : i + 1;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

}  // namespace

bool isPlainSevenBit(std::string_view text, std::size_t maxLine) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isLineEnd(text[i])) {
            length = 0;
            i = skipLineEnd(text, i);
            continue;
        }
        if ((c < 32 && c != '\t') || c > 126) return false;
        // the period doubled at a line start counts towards the length
        length += (length == 0 && c == '.') ? 2 : 1;
        if (length > maxLine) return false;
        ++i;
    }
    return true;
}

std::string quotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t column = 0;
    auto put = [&](std::string_view piece) {
        if (column + piece.size() > kMaxEncodedLine - 1) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (isLineEnd(text[i])) {
            out += "\r\n";
            column = 0;
            i = skipLineEnd(text, i);
            continue;
        }
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // a blank before a line end would be dropped by the transport
        const bool lastOnLine = i + 1 == text.size() || isLineEnd(text[i + 1]);
        const bool literal = (byte >= 33 && byte <= 126 && c != '=') ||
                             ((c == ' ' || c == '\t') && !lastOnLine);
        if (literal) {
            put(std::string_view(&c, 1));
        } else {
            const char escaped[] = {'=', kHex[byte >> 4], kHex[byte & 15]};
            put(std::string_view(escaped, 3));
        }
        ++i;
    }
    return out;
}

std::string encodedWords(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + kMaxWordBytes < text.size() ? i + kMaxWordBytes : text.size();
        // back off to the start of a character (not a UTF-8 continuation byte)
        if (end < text.size()) {
            std::size_t cut = end;
            while (cut > i && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            if (cut > i) end = cut;
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?utf-8?B?" + base64(text.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

}  // namespace kyd::smtp
