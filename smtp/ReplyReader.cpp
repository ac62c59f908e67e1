// Framing the server's replies.
#include "smtp/ReplyReader.h"

#include <algorithm>

namespace kyd::smtp {

void ReplyReader::feed(std::string_view bytes) { buffer_.append(bytes); }

// This also drops a half-assembled multi-line reply, so bytes from an earlier session cannot leak
// into the next reply.
void ReplyReader::clear() {
    buffer_.clear();
    start_ = 0;
    scanned_ = 0;
    inReply_ = false;
    pending_ = {};
}

// Only the first three characters are looked at, and leading blanks use some of them up. For
// example, " 25x" gives 25, and "abc" gives 0.
std::int16_t ReplyReader::codeOf(std::string_view line) {
    line = line.substr(0, 3);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    int value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
    return static_cast<std::int16_t>(value);
}

std::optional<std::string> ReplyReader::nextLine() {
    // Lines are taken from `start_` on; the consumed part is dropped in one go
    // once it is no longer small, so a long run of lines costs linear time.
    if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        scanned_ -= start_;
        start_ = 0;
    }
    // The search resumes where the last one stopped, so bytes already known to hold no line end
    // are not scanned again.
    const auto end = buffer_.find('\n', std::max(scanned_, start_));
    std::string line;
    if (end == std::string::npos) {
        scanned_ = buffer_.size();
        // An unfinished line shorter than MaxLine waits for more bytes. Once it reaches MaxLine,
        // everything from start_ is handed out as one line; it can be longer than MaxLine, because
        // feed appends whole chunks.
        if (buffer_.size() - start_ < MaxLine) return std::nullopt;
        line = buffer_.substr(start_);
        buffer_.clear();
        start_ = 0;
    } else {
        line = buffer_.substr(start_, end - start_);
        start_ = end + 1;
        if (start_ == buffer_.size()) {
            buffer_.clear();
            start_ = 0;
        }
    }
    scanned_ = start_;
    // One trailing CR is removed, so both CR LF and bare LF endings give the same line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<Reply> ReplyReader::next() {
    while (auto line = nextLine()) {
        // A line continues the reply only if its fourth character is '-' and its code is at least
        // 100. For example, "250-SIZE" continues, while "250 OK" or "xx-y" ends the reply.
        const bool continued = line->size() >= 4 && (*line)[3] == '-' &&
                               codeOf(*line) >= 100;
        if (!inReply_) {
            pending_ = {};
            // The reply's code comes from its first line alone; codes on the lines that follow are
            // not compared.
            pending_.code = codeOf(*line);
            inReply_ = true;
        } else if (pending_.text.size() < MaxText) {
            pending_.text += '\n';
        }
        // Text starts at index 4 and is cut off at MaxText in total. For example, "250-OK" adds
        // "OK"; a line of four characters or fewer adds nothing.
        if (pending_.text.size() < MaxText && line->size() > 4)
            pending_.text.append(*line, 4, MaxText - pending_.text.size());
        if (!continued) {
            inReply_ = false;
            return std::move(pending_);
        }
    }
    return std::nullopt;
}

}  // namespace kyd::smtp
