// The sample results as a fixed-format text file.
#include "samples/FixedFormatSampleWriter.h"

#include <stdexcept>

namespace kyd::samples {

namespace {

constexpr std::size_t kNameWidth = 20;
constexpr std::size_t kValueWidth = 12;  // values stand right-aligned in columns 60 to 71

// A name in its 20 columns; a longer one would shift the columns after it.
std::string column(const std::string& name) {
    // Throwing instead of cutting the name keeps every later column in its fixed place. A name of
    // exactly 20 characters passes and gets no padding.
    if (name.size() > kNameWidth)
        throw std::runtime_error("'" + name + "' is longer than its 20 columns");
    // Pads with spaces on the right; for example "Oxygen (mg/l)" has 13 characters and gets 7
    // spaces.
    return name + std::string(kNameWidth - name.size(), ' ');
}

std::string valueColumn(const std::string& text) {
    // Pads on the left to 12 characters. A text longer than 12 is written whole and unpadded, so
    // it runs past column 71.
    return std::string(kValueWidth > text.size() ? kValueWidth - text.size() : 0, ' ') + text;
}

}  // namespace

FixedFormatSampleWriter::FixedFormatSampleWriter(std::string folder) : folder_(std::move(folder)) {}

void FixedFormatSampleWriter::begin(const SampleLayout& layout) {
    // begin must run before write and finish, because those use table_, file_ and out_, which are
    // created here.
    table_ = std::make_unique<SampleTable>(layout);
    file_ = std::make_unique<PendingFile>(folder_ + "/river.fix");
    out_.open(file_->temporary(), std::ios::binary);
    if (!out_) throw std::runtime_error("Cannot write " + file_->temporary().string());
    out_ << layout.runIds[0] << ": " << layout.runIds[1] << '\n'
         << layout.runIds[2] << "; here every " << SampleTable::kHourStep
         << " hours at the history stations\n"
         << column("Parameter") << column("Location") << "Date and time      "
         << valueColumn("Value") << '\n';
}

void FixedFormatSampleWriter::write(const SampleStep& step) {
    // rowsOf returns nothing for steps off the three-hour grid, so those steps add no lines.
    for (const SampleRow& row : table_->rowsOf(step))
        out_ << column(*row.parameter) << column(*row.station) << row.time.text()
             << valueColumn(valueText(row.value)) << '\n';
}

void FixedFormatSampleWriter::finish() {
    out_.close();
    if (!out_) throw std::runtime_error("Writing " + file_->target().string() + " failed");
    // The target is replaced only after the stream has closed without error. On a throw the target
    // stays as it was, and PendingFile's destructor removes the temporary file.
    file_->commit();
}

}  // namespace kyd::samples
