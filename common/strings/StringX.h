// StringX: a growable text buffer with positional writes, search and replace,
// and a narrow (code-page) copy that external routines can write into.
// Positions are 1-based and count UTF-16 characters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {

class _DArray;

class StringX : public com::Object {
public:
    StringX() = default;
    explicit StringX(const std::string& text);

    // Characters from Pos (1 when Pos < 0) to the end of the content, at most
    // Length characters when Length < 1000000.
    std::string Value(std::int32_t Pos = -1, std::int32_t Length = 1000000);
    // Write mode (empty Find): v overwrites from Pos (default: clears and
    // writes at 1). Replace mode: up to Count case-insensitive occurrences of
    // Find from Pos are replaced by v.
    void setValue(const com::Variant& v, std::int32_t Pos = -1, std::int32_t Length = 1000000,
                  const std::string& Find = {}, std::int32_t Count = 100000,
                  bool WholeWordOnly = false);
    std::string Left(std::int32_t Length);
    std::int32_t Length();
    void setLength(std::int32_t length);
    std::int32_t MaxLength();
    void setMaxLength(std::int32_t maxLength);
    std::string Trimmed();
    void Trim();
    void Append(const com::Variant& v);
    std::int32_t PosSubString(const std::string& SubString);
    std::int32_t LastPosSubString(const std::string& SubString);
    // A new string array (capacity 20) of the content split by the text import.
    std::shared_ptr<_DArray> SubStringArray(const com::Variant& Seperators = com::Variant());
    std::int32_t PosFirstDigit();
    // The narrow copy's byte Pos - 1, for an external routine to write into
    // (at most MaxLength + 1 bytes from the start). Raises 9 outside the copy.
    char* AddressNarrowChar(std::int32_t Pos = 1);
    void ConvertNarrowToWide();
    com::ObjectPtr Reversed();

private:
    void ensureWide();
    std::int32_t find(const std::u16string& what, std::size_t from) const;
    void writeAt(const std::u16string& v, std::int32_t pos);
    void replace(const std::u16string& v, std::int32_t pos, std::int32_t length,
                 const std::u16string& find, std::int32_t count, bool wholeWord);
    bool isWholeWord(std::size_t at, std::size_t length) const;

    std::u16string buffer_ = std::u16string(1, u'\0');  // MaxLength + 1 characters
    std::int32_t length_ = 0;
    bool narrow_ = false;
    std::string narrowCopy_;
};

}  // namespace kyd::vitrum
