// NumberX: one number with text output that does not depend on the locale.
#pragma once

#include <string>

#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {

class NumberX : public com::Object {
public:
    com::Variant Value() const { return value_; }
    void setValue(const com::Variant& value) { value_ = value; }
    // With a format: the value formatted by it, the first comma made a
    // period; without: the plain text, with a leading blank for values >= 0.
    std::string Text(const std::string& format = {}) const;
    // Stores the leading number of the text; the format is not used.
    void setText(const std::string& text, const std::string& format = {});

private:
    com::Variant value_;
};

}  // namespace kyd::vitrum
