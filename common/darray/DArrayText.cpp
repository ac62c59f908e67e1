// DArray: elements to text (joined by separators) and text to elements (the
// text import: separators, quotes, missing values).
#include <algorithm>

#include "common/darray/DArray.h"
#include "common/strings/NumberText.h"
#include "common/strings/StringX.h"
#include "common/strings/TextCodec.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

namespace {

// The separator argument of the getters: nothing/empty -> " ", a value -> its
// text, an array -> first entry between elements and second at row ends.
void separatorsOf(const Variant& seps, std::string& between, std::optional<std::string>& rowEnd) {
    // Example: the array {", ", ";"} puts ", " between elements and ";" at each row end; an empty
    // single text keeps the blank.
    between = " ";
    rowEnd.reset();
    if (seps.isArray()) {
        const auto& a = seps.array();
        if (a.elementCount() >= 1) between = a.at(0).toString();
        if (a.elementCount() >= 2) rowEnd = a.at(1).toString();
        return;
    }
    if (seps.isNothing() || seps.isNull()) return;
    const std::string s = seps.toString();
    if (!s.empty()) between = s;
}

// A variable list of separators becomes one argument: a single entry stands
// for itself, several entries form an array.
Variant separatorArgument(const VariantList& seps) {
    // A single entry is passed on unchanged, so it may itself be an array; several entries are
    // packed into an array that separatorsOf reads as between and row-end separators.
    if (seps.empty()) return Variant::missing();
    if (seps.size() == 1) return seps[0];
    return PlainArray::fromValues(com::VarType::Variant, seps);
}

}  // namespace

std::string DArray::joinElements(std::int32_t from, std::int32_t n, const Variant& seps) {
    std::string between;
    std::optional<std::string> rowEnd;
    separatorsOf(seps, between, rowEnd);
    // Row length is Count(0): the row-end separator follows element i when i+1 is a multiple of
    // it.
    const std::int32_t row = Count(0);
    std::string out;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t i = from + k;
        out += elementText(i);
        // With Count(0) = 3 and separators {",", ";"}, six elements join as a,b,c;d,e,f, with
        // nothing after the last.
        if (k + 1 < n) out += rowEnd && (i + 1) % row == 0 ? *rowEnd : between;
    }
    return out;
}

std::shared_ptr<StringX> DArray::ConcatenatedElementsAtCursor(std::int32_t ValueCount, const Variant& Seperators,
                                                              bool MoveForwardAfterOperation) {
    auto result = std::make_shared<StringX>();
    result->setMaxLength(1000);
    // Clamped to what remains from the cursor: count 10, cursor 7 and ValueCount 5 give 3; a
    // negative request gives 0.
    const std::int32_t n = std::max(0, std::min({ValueCount, count_, count_ - cursor_}));
    result->setValue(joinElements(cursor_, n, Seperators));
    // The cursor moves by the number of elements actually joined, not by ValueCount.
    if (MoveForwardAfterOperation) cursor_ += n;
    return result;
}

std::shared_ptr<StringX> DArray::ConcatenatedElements(const VariantList& Seperators) {
    const auto saved = cursor_;
    // The whole array is joined from element 0 whatever the cursor, which is restored afterwards.
    cursor_ = 0;
    auto result = ConcatenatedElementsAtCursor(count_, separatorArgument(Seperators), false);
    cursor_ = saved;
    return result;
}

void DArray::parseText(const std::string& input, std::int32_t valueCount, const Variant& seps) {
    std::string separators;
    if (seps.isArray()) {
        const auto& a = seps.array();
        // All separator arguments merge into one character set; each character in it ends a field
        // on its own.
        for (std::size_t k = 0; k < a.elementCount(); ++k) separators += a.at(k).toString();
    } else if (!seps.isNothing() && !seps.isNull()) {
        separators = seps.toString();
    }
    // Default set: blank, comma, carriage return, line feed and tab.
    if (separators.empty()) separators = std::string(" ,\r\n\t");
    auto isSeparator = [&](char c) { return separators.find(c) != std::string::npos; };

    const std::string_view s = text::trim(input);
    // The last writable index is computed in 64 bits so cursor plus count cannot overflow; parsing
    // stops at the array end or after valueCount values.
    const std::int64_t last = std::min<std::int64_t>(count_ - 1, static_cast<std::int64_t>(cursor_) + valueCount - 1);
    std::size_t pos = 0;
    while (pos < s.size() && cursor_ <= last) {
        if (isSeparator(s[pos])) {
            // Blanks and line ends never make missing values; any other
            // separator directly at the scan position is an empty field.
            const bool lineEnd = (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') ||
                                 (s[pos] == '\n' && pos > 0 && s[pos - 1] == '\r');
            if (s[pos] != ' ' && !lineEnd) {
                writeElement(cursor_, nullValue_);
                ++cursor_;
            }
            ++pos;
            continue;
        }
        std::size_t end = pos;
        bool quoted = false;
        // Quotes toggle a quoted state in which separators belong to the field, so "a,b" inside
        // quotes stays one field.
        while (end < s.size()) {
            if (s[end] == '"')
                quoted = !quoted;
            else if (!quoted && isSeparator(s[end]))
                break;
            ++end;
        }
        std::string field(text::trim(s.substr(pos, end - pos)));
        // Only the outermost quote on each side is removed; inner quotes stay in the text.
        if (field.find('"') != std::string::npos) {
            if (!field.empty() && field.front() == '"') field.erase(0, 1);
            if (!field.empty() && field.back() == '"') field.pop_back();
        }
        if (typeNumber_ == daString || typeNumber_ == daVariant) {
            writeElement(cursor_, field);
        } else {
            const double number = text::leadingNumber(field);
            // A zero result counts as a number only when the text is numeric, so "abc" stores the
            // null value while "0" stores 0.
            if (number == 0 && !text::isNumericText(field))
                writeElement(cursor_, nullValue_);
            else
                storeDouble(cursor_, number);
        }
        ++cursor_;
        // Skipping the separator that ended the field means a second separator right after it is
        // an empty field: "1,,3" gives 1, null, 3.
        pos = end + 1;  // the separator that ended the field
    }
}

void DArray::setConcatenatedElementsAtCursor(const Variant& textValue, std::int32_t ValueCount,
                                             const Variant& Seperators, bool MoveForwardAfterOperation) {
    // Null, Nothing or empty text changes nothing, not even the cursor.
    if (textValue.isNull() || textValue.isNothing()) return;
    const std::string s = textValue.toString();
    if (s.empty()) return;
    const auto saved = cursor_;
    parseText(s, ValueCount, Seperators);
    // When moving forward, the cursor ends just after the last element written.
    if (!MoveForwardAfterOperation) cursor_ = saved;
}

void DArray::setConcatenatedElements(const Variant& textValue, const VariantList& Seperators) {
    const auto saved = cursor_;
    // The count is raised to maxCount_ so parsing can use the whole capacity, then cut to the
    // number of parsed values, which is where the cursor stopped; parsing empty text leaves a
    // count of 0.
    setCount(maxCount_, -1);
    cursor_ = 0;
    if (!textValue.isNull() && !textValue.isNothing()) {
        const std::string s = textValue.toString();
        if (!s.empty()) parseText(s, count_, separatorArgument(Seperators));
    }
    setCount(cursor_, -1);
    cursor_ = saved;
}

}  // namespace kyd::vitrum
