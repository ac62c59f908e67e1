// Buffered line reading of text files.
#include "viewer/dataset/TextFileLines.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kyd::dataset {

TextFileLines::TextFileLines(const std::string& path, std::size_t maxLineLength)
    : buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      maxLineLength_(maxLineLength) {
    std::error_code ec;
    // A directory is never opened, so it fails with the same error as a missing file; binary mode
    // keeps each \r for next to see.
    if (!std::filesystem::is_directory(std::filesystem::path(path), ec))
        in_.open(path, std::ios::binary);
    if (!in_.is_open()) throw std::runtime_error("Path/File access error");
}

bool TextFileLines::fill() {
    // After a short read the stream has failed, so the next call reports the end without reading.
    if (!in_) return false;
    in_.read(buffer_.get(), static_cast<std::streamsize>(kBufferSize));
    const std::streamsize got = in_.gcount();
    // Only a hard device error throws; reaching end of file with some bytes read still returns
    // them.
    if (in_.bad()) throw std::runtime_error("Device I/O error");
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return end_ > 0;
}

bool TextFileLines::next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        // A last line without a terminator is still returned; an empty file gives false.
        if (pos_ == end_ && !fill()) return any;
        // A \r ended the last line at a buffer's end: a \n starting this buffer is skipped, so a
        // \r\n split across buffers ends one line.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        const char* begin = buffer_.get() + pos_;
        const char* stop = buffer_.get() + end_;
        const char* found =
            std::find_if(begin, stop, [](char c) { return c == '\n' || c == '\r'; });
        const auto length = static_cast<std::size_t>(found - begin);
        // Characters past maxLineLength are dropped but still consumed up to the line end.
        if (line.size() < maxLineLength_)
            line.append(begin, std::min(length, maxLineLength_ - line.size()));
        any = true;
        if (found == stop) {
            pos_ = end_;
            continue;
        }
        pos_ += length + 1;
        if (*found == '\r') skipLineFeed_ = true;
        return true;
    }
}

}  // namespace kyd::dataset
