// The growable text buffer.
#include "common/strings/StringX.h"

#include <algorithm>

#include "common/darray/DArray.h"
#include "common/strings/TextCodec.h"
#include "platform/com/ComError.h"
#include "platform/text/Cp1252.h"

namespace kyd::vitrum {

namespace {
// Word characters for whole-word tests: ASCII letters and digits, the underscore, and U+00C0 to
// U+024F except the multiplication and division signs.
bool isWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c == u'_' || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
}  // namespace

StringX::StringX(const std::string& text) { setValue(text); }

// Methods that read or change the content call this first, so bytes an external routine wrote into
// the narrow copy are folded back before use.
void StringX::ensureWide() {
    if (narrow_) ConvertNarrowToWide();
}

// One slot of buffer_ is kept beyond the capacity, so an empty object has MaxLength 0.
std::int32_t StringX::MaxLength() { return static_cast<std::int32_t>(buffer_.size()) - 1; }

// Reallocates to maxLength + 1 zeroed characters and copies what fits, so shrinking cuts both the
// content and the length; a negative maxLength counts as 0.
void StringX::setMaxLength(std::int32_t maxLength) {
    ensureWide();
    if (maxLength < 0) maxLength = 0;
    std::u16string fresh(static_cast<std::size_t>(maxLength) + 1, u'\0');
    std::copy_n(buffer_.begin(), std::min(buffer_.size(), fresh.size() - 1), fresh.begin());
    buffer_ = std::move(fresh);
    length_ = std::min(length_, maxLength);
}

std::int32_t StringX::Length() {
    ensureWide();
    return length_;
}

// Clamped to 0..MaxLength; growing it exposes whatever characters the buffer already holds past
// the old content.
void StringX::setLength(std::int32_t length) {
    ensureWide();
    length_ = std::clamp(length, 0, MaxLength());
}

// Example: content "abcdef", Value(3, 2) gives p = 3, n = 6 − 3 + 1 = 4, limited to 2, so "cd".
// Pos 0 counts as 1; a Pos past the content or a negative Length gives empty text.
std::string StringX::Value(std::int32_t Pos, std::int32_t Length) {
    ensureWide();
    const std::int32_t p = Pos < 0 ? 1 : std::max(Pos, 1);
    if (p > length_) return {};
    std::int32_t n = length_ - p + 1;
    if (Length < 1000000) n = std::min(n, std::max(Length, 0));
    return platform::text::utf16ToUtf8(std::u16string_view(buffer_).substr(p - 1, n));
}

std::string StringX::Left(std::int32_t Length) {
    ensureWide();
    const auto n = std::clamp(Length, 0, MaxLength());
    auto view = std::u16string_view(buffer_).substr(0, n);
    return platform::text::utf16ToUtf8(view);
}

// needed is the 1-based position of the last character written. Example: content "abc" with "x"
// written at 6 blanks positions 4 and 5 and sets the length to 6; a write inside the content never
// shortens it.
void StringX::writeAt(const std::u16string& v, std::int32_t pos) {
    const std::int64_t needed = static_cast<std::int64_t>(pos) + v.size() - 1;
    if (needed > MaxLength()) {
        // Growth: room for exactly this write while there is content, generous
        // room for appends to an empty buffer.
        std::int64_t capacity = static_cast<std::int64_t>(pos) + v.size();
        // From an empty one-slot buffer, appending "abc" asks for 1 + 3 = 4 plus 2 × 1 + 1000, so
        // MaxLength becomes 1006.
        if (length_ == 0) capacity += 2 * static_cast<std::int64_t>(buffer_.size()) + 1000;
        if (capacity > 0x7FFFFFF0) throw com::ComError(com::errors::OutOfMemory, "StringX", "Text too long");
        setMaxLength(static_cast<std::int32_t>(capacity));
    }
    for (std::int32_t i = length_; i < pos - 1; ++i) buffer_[i] = u' ';
    std::copy(v.begin(), v.end(), buffer_.begin() + (pos - 1));
    length_ = std::max<std::int32_t>(length_, static_cast<std::int32_t>(needed));
}

// Only neighbours inside the content count, so a match at the start or flush with the end passes
// on that side.
bool StringX::isWholeWord(std::size_t at, std::size_t length) const {
    if (at > 0 && at - 1 < static_cast<std::size_t>(length_) && isWordChar(buffer_[at - 1]))
        return false;
    const std::size_t after = at + length;
    if (after < static_cast<std::size_t>(length_) && isWordChar(buffer_[after])) return false;
    return true;
}

// Case-blind search through the whole capacity, not only the content, returning a 0-based index or
// -1; callers check that a hit lies inside length_.
std::int32_t StringX::find(const std::u16string& what, std::size_t from) const {
    if (what.empty()) return -1;
    const std::size_t limit = buffer_.size() - 1;
    if (what.size() > limit) return -1;
    for (std::size_t i = from; i + what.size() <= limit; ++i) {
        std::size_t k = 0;
        while (k < what.size() && text::foldCase(buffer_[i + k]) == text::foldCase(what[k])) ++k;
        if (k == what.size()) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void StringX::replace(const std::u16string& v, std::int32_t pos, std::int32_t length,
                      const std::u16string& findText, std::int32_t count, bool wholeWord) {
    if (length_ == 0) return;
    // start is 0-based; the collected hits never overlap, because searching resumes after each
    // one.
    const std::size_t start = static_cast<std::size_t>(std::max(pos, 1) - 1);
    // The occurrences to replace, in order.
    std::vector<std::size_t> hits;
    std::size_t from = start;
    const std::int64_t endLimit = static_cast<std::int64_t>(start) + length;
    while (static_cast<std::int32_t>(hits.size()) < count) {
        const std::int32_t at = find(findText, from);
        // Stops at the first hit reaching past the content, so the capacity beyond length_ is
        // never matched.
        if (at < 0 || at + findText.size() > static_cast<std::size_t>(length_)) break;
        if (wholeWord && !isWholeWord(at, findText.size())) {
            from = at + 1;
            continue;
        }
        // The Length window applies only when the size changes; same-size replacements are limited
        // only by Count and the content.
        if (v.size() != findText.size() &&
            static_cast<std::int64_t>(at) + static_cast<std::int64_t>(findText.size()) > endLimit)
            break;
        hits.push_back(at);
        from = at + findText.size();
    }
    if (hits.empty()) return;
    if (v.size() == findText.size()) {
        for (auto at : hits) std::copy(v.begin(), v.end(), buffer_.begin() + at);
        return;
    }
    // Rebuilds the content as prefix, untouched spans, replacements and tail, then rewrites it
    // from position 1 with length 0 so that writeAt grows the buffer and sets the new length.
    // Example: "a-b-c" with Find "-", v "--" and Count 1 gives "a--b-c".
    std::u16string out(buffer_, 0, start);
    std::size_t prev = start;
    for (auto at : hits) {
        out.append(buffer_, prev, at - prev);
        out += v;
        prev = at + findText.size();
    }
    out.append(buffer_, prev, length_ - prev);
    length_ = 0;
    writeAt(out, 1);
}

void StringX::setValue(const com::Variant& v, std::int32_t Pos, std::int32_t Length,
                       const std::string& Find, std::int32_t Count, bool WholeWordOnly) {
    ensureWide();
    const std::u16string value = platform::text::utf8ToUtf16(v.isNull() ? std::string() : v.toString());
    if (Find.empty()) {
        // Pos < 0 (the default) replaces the whole content; Pos 0 or above overwrites from
        // max(Pos, 1) and keeps the rest, so "hello" with "J" at 1 becomes "Jello".
        if (Pos < 0) {
            length_ = 0;
            Pos = 1;
        }
        writeAt(value, std::max(Pos, 1));
    } else {
        replace(value, Pos < 0 ? 1 : Pos, Length, platform::text::utf8ToUtf16(Find), Count, WholeWordOnly);
    }
}

void StringX::Append(const com::Variant& v) {
    ensureWide();
    writeAt(platform::text::utf8ToUtf16(v.isNull() ? std::string() : v.toString()), length_ + 1);
}

std::string StringX::Trimmed() {
    ensureWide();
    return platform::text::utf16ToUtf8(text::trim(std::u16string_view(buffer_).substr(0, length_)));
}

// Goes through setValue's default Pos, which clears the content before writing.
void StringX::Trim() { setValue(Trimmed()); }

std::int32_t StringX::PosSubString(const std::string& SubString) {
    ensureWide();
    const std::int32_t at = find(platform::text::utf8ToUtf16(SubString), 0);
    // The 1-based position of the first match starting inside the content, or 0; an empty
    // SubString gives 0.
    if (at < 0 || at + 1 > length_) return 0;
    return at + 1;
}

std::int32_t StringX::LastPosSubString(const std::string& SubString) {
    ensureWide();
    const auto what = platform::text::utf8ToUtf16(SubString);
    std::int32_t last = 0;
    std::size_t from = 0;
    // Resumes one character after each hit, so overlapping matches count: "aa" in "aaa" gives 2.
    for (;;) {
        const std::int32_t at = find(what, from);
        if (at < 0 || at + 1 > length_) break;
        last = at + 1;
        from = at + 1;
    }
    return last;
}

std::shared_ptr<_DArray> StringX::SubStringArray(const com::Variant& Seperators) {
    auto a = std::make_shared<DArray>();
    a->setTypeNumber(daString);
    a->setMaxCount(20);
    // Nothing or an empty string selects the default separators of setConcatenatedElements.
    bool useDefault = Seperators.isNothing() || (Seperators.isString() && Seperators.toString().empty());
    if (useDefault)
        a->setConcatenatedElements(Value());
    else
        a->setConcatenatedElements(Value(), {Seperators});
    a->FreeUnusedMemory();
    return a;
}

std::int32_t StringX::PosFirstDigit() {
    ensureWide();
    std::int32_t found = 0;
    for (std::int32_t i = 0; i + 1 < length_; ++i)
        if (buffer_[i] >= u'0' && buffer_[i] <= u'9') found = i + 1;
    return found;
}

// The first call copies the whole buffer, terminator slot included, into the one-byte code page;
// later calls reuse that copy until ConvertNarrowToWide. Pos may run from 1 to MaxLength + 1.
char* StringX::AddressNarrowChar(std::int32_t Pos) {
    if (!narrow_) {
        narrowCopy_.assign(buffer_.size(), '\0');
        for (std::size_t i = 0; i < buffer_.size(); ++i)
            narrowCopy_[i] = static_cast<char>(platform::text::utf16ToCp1252(buffer_[i]));
        narrow_ = true;
    }
    if (Pos < 1 || static_cast<std::size_t>(Pos) > narrowCopy_.size())
        throw com::ComError(com::errors::SubscriptOutOfRange, "StringX", "Position outside the text");
    return narrowCopy_.data() + (Pos - 1);
}

void StringX::ConvertNarrowToWide() {
    if (!narrow_) return;
    // Cleared before anything else, so the LastPosSubString call below, which runs ensureWide,
    // does not convert a second time. The new length is the offset of the first zero byte when
    // that lies within MaxLength; otherwise the content ends before the last blank.
    narrow_ = false;
    for (std::size_t i = 0; i < buffer_.size() && i < narrowCopy_.size(); ++i)
        buffer_[i] = platform::text::cp1252ToUtf16(static_cast<unsigned char>(narrowCopy_[i]));
    const std::int32_t max = MaxLength();
    const auto zero = narrowCopy_.find('\0');
    narrowCopy_.clear();
    if (zero != std::string::npos && static_cast<std::int32_t>(zero) <= max) {
        length_ = static_cast<std::int32_t>(zero);
    } else {
        // Example: MaxLength 4 and bytes "ab  x" with no zero give length 4, and the last blank at
        // 4 then makes it 3.
        length_ = max;
        const std::int32_t blank = LastPosSubString(" ");
        if (blank > 0) length_ = blank - 1;
    }
}

com::ObjectPtr StringX::Reversed() { return {}; }

}  // namespace kyd::vitrum
