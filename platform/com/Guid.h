// Class and interface identifiers: the 128-bit GUID texts by which components
// and their interfaces are named ("57D47FC0-0399-11D3-8062-00104B3040E3").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kyd::com {

class Guid {
public:
    constexpr Guid() = default;

    // Parses the text form with or without braces; the hexadecimal digits may
    // be in either case. A malformed text gives nothing.
    static constexpr std::optional<Guid> parse(std::string_view text) {
        if (text.size() == 38 && text.front() == '{' && text.back() == '}')
            text = text.substr(1, 36);
        if (text.size() != 36) return std::nullopt;
        Guid g;
        std::size_t byte = 0;
        for (std::size_t i = 0; i < 36;) {
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                if (text[i] != '-') return std::nullopt;
                ++i;
                continue;
            }
            const int hi = hexValue(text[i]);
            const int lo = hexValue(text[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            g.bytes_[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
            i += 2;
        }
        return g;
    }

    // For identifiers written in the source: a malformed literal does not compile
    // when used in a constant expression.
    static constexpr Guid fromText(std::string_view text) {
        const auto g = parse(text);
        if (!g) throw "malformed identifier";
        return *g;
    }

    // Upper-case text form without braces.
    std::string toString() const;

    constexpr bool isNull() const {
        for (auto b : bytes_)
            if (b) return false;
        return true;
    }
    constexpr const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

private:
    static constexpr int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace kyd::com
