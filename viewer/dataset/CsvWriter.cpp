// Writing the separated text export.
#include "viewer/dataset/CsvWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "viewer/dataset/ExportLayout.h"
#include "viewer/dataset/FloatText.h"
#include "viewer/dataset/ReplacementFile.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset {

namespace {

using namespace layout;

// Every line, the information and header lines included, ends with CR LF.
constexpr std::string_view kLineEnd = "\r\n";
// Text collected before it goes to the file.
constexpr std::size_t kFlushBytes = std::size_t{8} << 20;

// An empty separator never forces quotes; a double quote, CR or LF always does.
bool needsQuotes(std::string_view text, std::string_view separator) {
    return (!separator.empty() && text.find(separator) != std::string_view::npos) ||
           text.find_first_of("\"\r\n") != std::string_view::npos;
}

// Growing text of cells. Numbers go straight in; when a number's text could
// hold the separator or a quote (an unusual separator), it takes the general
// cell path.
class CellText {
  public:
    // Decides once how number texts are written. plainNumbers_ means numbers go in without a
    // quoting check. It is false when the decimal separator itself would need quotes, or when the
    // separator holds a character of the list below, which a number's text might contain.
    explicit CellText(const CsvLayout& layout)
        : s_(layout.separator), decimal_(layout.decimalSeparator) {
        const std::string numberCharacters = "0123456789.-+EINnfa";
        plainNumbers_ =
            !needsQuotes(decimal_, s_) && decimal_.find_first_of("\"\r\n") == std::string::npos;
        for (char c : s_)
            if (numberCharacters.find(c) != std::string::npos) plainNumbers_ = false;
        // With no separator, numbers are taken as plain whatever the decimal separator holds.
        if (s_.empty()) plainNumbers_ = true;
        // A point keeps writeFloatText's output as it is; a single other character is swapped in
        // place.
        pointOnly_ = decimal_ == ".";
        singleDecimal_ = decimal_.size() == 1;
    }

    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    const char* data() const { return text_.get(); }

    void put(std::string_view text) {
        reserve(text.size());
        std::memcpy(text_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }
    // A name or label cell: the separator unless it starts the line, then the text.
    void cell(std::string_view text, bool first = false) {
        if (!first) put(s_);
        if (!needsQuotes(text, s_)) return put(text);
        put(csvCell(std::string(text), s_));
    }
    // Writes the separator and the digits straight into the buffer, which is reserved for the
    // longest float text plus some slack. With decimal "," and separator ";", 1.5 becomes 1,5 in
    // place. With "," for both, plainNumbers_ is false, and the general path writes "1,5" in
    // quotes.
    void number(float value) {
        reserve(s_.size() + kFloatTextMax + 8);
        char* out = text_.get() + size_;
        std::memcpy(out, s_.data(), s_.size());
        out += s_.size();
        char* start = out;
        char* end = writeFloatText(out, value);
        if (!pointOnly_ || !plainNumbers_) {
            if (singleDecimal_ && plainNumbers_) {
                for (char* c = start; c < end; ++c)
                    if (*c == '.') *c = decimal_[0];
            } else {
                // Only the separator stays from the direct write. The digits are copied into a
                // string first because put may grow and move the buffer they sit in.
                size_ += s_.size();
                const std::string text = decimalText(std::string(start, end));
                return put(plainNumbers_ || !needsQuotes(text, s_) ? text : csvCell(text, s_));
            }
        }
        // This is the in-place path: the size runs to the end of the digits already written.
        size_ = static_cast<std::size_t>(end - text_.get());
    }

  private:
    // Only the first point in the text is replaced.
    std::string decimalText(std::string text) const {
        if (const std::size_t point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, decimal_);
        return text;
    }
    void reserve(std::size_t more) {
        if (size_ + more > capacity_) grow(more);
    }
    // Grows to at least twice the old capacity plus 4096, so appending many small pieces copies
    // the text only a few times; from empty, 10 more bytes give 4096. A failed allocation becomes
    // a runtime_error naming the size in MB.
    void grow(std::size_t more) {
        const std::size_t capacity = std::max(size_ + more, capacity_ * 2 + 4096);
        std::unique_ptr<char[]> grown;
        try {
            grown.reset(new char[capacity]);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("Not enough memory for " + std::to_string(capacity >> 20) +
                                     " MB of text of the separated text file");
        }
        if (size_ > 0) std::memcpy(grown.get(), text_.get(), size_);
        text_ = std::move(grown);
        capacity_ = capacity;
    }

    std::string s_, decimal_;
    bool plainNumbers_ = true, pointOnly_ = true, singleDecimal_ = true;
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0, capacity_ = 0;
};

// The file being written, with the first failure in a readable text.
class OutputFile {
  public:
    // Creates the file or empties an existing one; shown_ is the name used in error texts.
    OutputFile(const std::filesystem::path& file, const std::filesystem::path& shown)
        : shown_(shown) {
        fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw std::runtime_error(fileErrorText("Cannot create", shown_, std::strerror(errno)));
    }
    ~OutputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Loops until all bytes are written and retries a write interrupted by a signal. A write of no
    // bytes is reported as a full disk.
    void write(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw std::runtime_error(
                    fileErrorText("Cannot write", shown_, std::strerror(n < 0 ? errno : ENOSPC)));
            data += n;
            size -= static_cast<std::size_t>(n);
            bytes_ += static_cast<std::uint64_t>(n);
        }
    }
    // The text is cleared after writing so its buffer is reused for the next piece.
    void write(CellText& text) {
        write(text.data(), text.size());
        text.clear();
        // The disk starts on what is written while the rest is made, so that
        // the flush before the file replaces the target has little left to do.
        // (A hint: a system without it flushes everything then.)
        if (bytes_ - started_ >= kStartBytes) {
            ::sync_file_range(fd_, static_cast<off_t>(started_),
                              static_cast<off_t>(bytes_ - started_), SYNC_FILE_RANGE_WRITE);
            started_ = bytes_;
        }
    }
    // fd_ is set to -1 before closing, so the destructor does not close it again when this throws.
    // A failing close is reported like a failing write.
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw std::runtime_error(fileErrorText("Cannot write", shown_, std::strerror(errno)));
    }
    std::uint64_t bytes() const { return bytes_; }

  private:
    static constexpr std::uint64_t kStartBytes = std::uint64_t{32} << 20;
    std::filesystem::path shown_;
    int fd_ = -1;
    std::atomic<std::uint64_t> bytes_{0};
    std::uint64_t started_ = 0;  // bytes handed to the disk
};

// Formats the values of box (read into block for the box's ranges, parameter
// fastest) into text, with the line's name before its first cell and the line
// end after its last.
void formatBox(const Table& table, const Box& box, const Box& whole, const float* block,
               CellText& text) {
    // Strides of each table dimension in the block.
    std::size_t dimCount[3];
    // The block holds whole's ranges with parameters fastest, then locations, then the third
    // dimension. dimCount maps the table's roles back to these dimensions. With 3 parameters and 4
    // locations, the strides are 1, 3 and 12.
    dimCount[table.line] = static_cast<std::size_t>(whole.line.count);
    dimCount[table.outer] = static_cast<std::size_t>(whole.outer.count);
    dimCount[table.inner] = static_cast<std::size_t>(whole.inner.count);
    const std::size_t stride[3] = {1, dimCount[Par], dimCount[Par] * dimCount[Loc]};
    const std::size_t sLine = stride[table.line], sOuter = stride[table.outer],
                      sInner = stride[table.inner];
    // A line split over several pieces gets its name only from the piece that starts at its first
    // cell. It gets its line end only from the piece that reaches its last cell.
    const bool starts = box.outer.first == 0 && box.inner.first == 0;
    const bool ends = box.outer.first + box.outer.count == table.count[table.outer] &&
                      box.inner.first + box.inner.count == table.count[table.inner];
    const auto& lineNames = *table.names[table.line];
    for (std::int32_t line = box.line.first; line < box.line.first + box.line.count; ++line) {
        // The name is the line's first cell, written with no separator in front.
        if (starts) text.cell(lineNames[static_cast<std::size_t>(line)], true);
        // Offsets count from whole's first indices, as the block holds only whole's ranges.
        const float* lineValues = block + static_cast<std::size_t>(line - whole.line.first) * sLine;
        for (std::int32_t o = box.outer.first; o < box.outer.first + box.outer.count; ++o) {
            const float* v = lineValues + static_cast<std::size_t>(o - whole.outer.first) * sOuter +
                             static_cast<std::size_t>(box.inner.first - whole.inner.first) * sInner;
            for (std::int32_t i = 0; i < box.inner.count; ++i, v += sInner) text.number(*v);
        }
        if (ends) text.put(kLineEnd);
    }
}

// Formats the pieces of a block on two threads in turn, each writing its
// piece as soon as the one before is written: the text goes to the file while
// it is still in the processor's cache.
class PieceWriter {
  public:
    PieceWriter(const Table& table, OutputFile& out, const CsvLayout& layout)
        : table_(table), out_(out) {
        texts_.emplace_back(layout);
        texts_.emplace_back(layout);
    }

    // Cuts the block into pieces of at most pieceCells cells. With one piece the calling thread
    // does the work alone; otherwise a second thread takes pieces from the same counter. The first
    // failure of either thread is thrown after both have stopped.
    void write(const Box& block, const float* values, std::size_t pieceCells) {
        pieces_.clear();
        forEachPiece(block, pieceCells, [this](const Box& piece) { pieces_.push_back(piece); });
        next_ = 0;
        turn_ = 0;
        failure_ = nullptr;
        if (pieces_.size() < 2) {
            work(block, values, texts_[0]);
        } else {
            auto other = std::async(std::launch::async, [&] { work(block, values, texts_[1]); });
            work(block, values, texts_[0]);
            other.get();
        }
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    // Takes the next piece and formats it without the lock, then waits until turn_ reaches its
    // index, so pieces reach the file in order. For example, this thread takes piece 0 and the
    // other thread piece 1; the other formats its piece and waits for turn 1 until piece 0 is
    // written.
    void work(const Box& block, const float* values, CellText& text) {
        for (;;) {
            const std::size_t k = next_++;
            if (k >= pieces_.size()) return;
            try {
                text.clear();
                formatBox(table_, pieces_[k], block, values, text);
                std::unique_lock lock(mutex_);
                // A failure also ends the wait, since the turn a failed thread held would never
                // come.
                turnTaken_.wait(lock, [&] { return turn_ == k || failure_; });
                if (failure_) return;
                // The lock is released for the write so the other thread can record a failure
                // meanwhile.
                lock.unlock();
                out_.write(text);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
                turnTaken_.notify_all();
                return;
            }
            std::lock_guard lock(mutex_);
            turn_ = k + 1;
            turnTaken_.notify_all();
        }
    }

    const Table& table_;
    OutputFile& out_;
    std::vector<CellText> texts_;
    std::vector<Box> pieces_;
    std::atomic<std::size_t> next_{0};
    std::size_t turn_ = 0;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable turnTaken_;
};

void writeTable(const std::filesystem::path& path, const std::filesystem::path& shown,
                const std::string& strInfo, const std::string& strSource, const Table& table,
                const CsvLayout& layout, ValueBlocks& source, ExportProgress* progress) {
    OutputFile out(path, shown);
    CellText text(layout);
    // cell() puts the separator before its text, so the information line starts with one, and the
    // second line holds only a separator.
    text.cell(oneLine(strInfo));
    text.put(kLineEnd);
    text.put(layout.separator);
    text.put(kLineEnd);
    text.put("Source");
    text.cell(strSource);
    text.put(kLineEnd);

    // Two header lines naming each cell (outer dimension, inner dimension).
    const auto& outerNames = *table.names[table.outer];
    const auto& innerNames = *table.names[table.inner];
    for (int header = 0; header < 2; ++header) {
        // The label comes first with no separator, and each name is a cell of its own. The text is
        // written every 8 MB, so many names need no more memory than that.
        text.put(header == 0 ? table.firstLabel : table.secondLabel);
        for (std::size_t o = 0; o < outerNames.size(); ++o) {
            for (std::size_t i = 0; i < innerNames.size(); ++i) {
                text.cell(header == 0 ? outerNames[o] : innerNames[i]);
                if (text.size() >= kFlushBytes) out.write(text);
            }
        }
        text.put(kLineEnd);
    }
    out.write(text);

    // Then the values, a block at a time, each formatted and written in
    // pieces of about 200 kB of text.
    const std::uint64_t total = cellCount(table);
    // The limit is at least 1, so an empty table still gets a block to allocate.
    const std::size_t limit =
        std::min<std::size_t>(exportBlockValues(), std::max<std::uint64_t>(total, 1));
    std::unique_ptr<float[]> block = allocateValues(limit, "of a block of the export");
    // Gives about eight pieces per block, never more than 16384 cells or fewer than 1.
    const std::size_t pieceCells = std::clamp<std::size_t>(limit / 8, 1, 16384);
    PieceWriter pieces(table, out, layout);
    std::uint64_t done = 0;
    forEachPiece(wholeBox(table), limit, [&](const Box& box) {
        readBox(source, table, box, block.get());
        pieces.write(box, block.get(), pieceCells);
        done += cellCount(box);
        // A cancel throws out of the loop; OutputFile's destructor then closes the file, and it is
        // never committed.
        if (progress && !progress->update(done, total, out.bytes())) throw ExportCancelled();
    });
    // The file is closed before the target is replaced, so a failed close fails the export.
    out.close();
}

}  // namespace

// Formats into a stack buffer and replaces the first point with the separator given.
std::string csvNumber(float value, const std::string& decimalSeparator) {
    char buffer[kFloatTextMax];
    std::string text(buffer, writeFloatText(buffer, value));
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

// For example, with separator ";", a"b becomes "a""b" and a,b stays a,b.
std::string csvCell(const std::string& text, const std::string& separator) {
    if (!needsQuotes(text, separator)) return text;
    std::string cell = "\"";
    for (char c : text) {
        if (c == '"') cell += '"';
        cell += c;
    }
    return cell + "\"";
}

// Values bound to a source go to the streaming overload with its progress. Otherwise the x-axis
// and the array's shape are checked before the file is created.
void writeCsvFile(const std::string& file, const std::string& strInfo, const std::string& strSource,
                  const ExportSelection& data, const CsvLayout& layout) {
    if (const StreamedValues* streamed = StreamedValues::of(data.sngValue))
        return writeCsvFile(file, strInfo, strSource, data, layout, streamed->source(),
                            streamed->progress());
    checkXAxis(layout.xAxis);
    data.checkShape();
    ArrayBlocks source(data.sngValue);
    writeCsvFile(file, strInfo, strSource, data, layout, source, nullptr);
}

// The table is written under the replacement's own path, with the target's name used in errors.
// commit runs only when writeTable returned without throwing.
void writeCsvFile(const std::string& file, const std::string& strInfo, const std::string& strSource,
                  const ExportSelection& data, const CsvLayout& layout, ValueBlocks& source,
                  ExportProgress* progress) {
    checkXAxis(layout.xAxis);
    data.checkShape(source);
    const Table table = tableOf(data, layout.xAxis);
    ReplacementFile target(file);
    writeTable(target.path(), target.target(), strInfo, strSource, table, layout, source,
               progress);
    target.commit();
}

}  // namespace kyd::dataset
