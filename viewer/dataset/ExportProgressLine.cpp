// The progress line of an export on a terminal.
#include "viewer/dataset/ExportProgressLine.h"

#include <unistd.h>

#include <cmath>

namespace kyd::dataset {

namespace {

// Both are measured in seconds from construction and from the last shown update.
constexpr double kQuietSeconds = 2.0;     // nothing shown before
constexpr double kRefreshSeconds = 0.25;  // between updates of the line

}  // namespace

std::string progressLineText(const std::string& target, std::uint64_t done, std::uint64_t total,
                             std::uint64_t bytes, double seconds) {
    // An empty total counts as fully done.
    const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    char text[128];
    // Rounded down, so 99.9 % shows as 99 % and 100 % appears only when done reaches total.
    std::snprintf(text, sizeof text, "%3d %%", static_cast<int>(std::floor(share * 100.0)));
    std::string line = "Exporting '" + target + "': " + text;
    if (seconds > 0 && bytes > 0) {
        // The speed is in millions of bytes per second over the whole elapsed time.
        std::snprintf(text, sizeof text, "  %.1f MB/s", static_cast<double>(bytes) / 1e6 / seconds);
        line += text;
    }
    if (seconds > 0 && share > 0 && share < 1) {
        // The time left is extrapolated from the time so far. For example, 30 s at share 0.25
        // gives 30 × 0.75 / 0.25 = 90 s, shown as "1:30 left"; from 3600 s on, hours are shown
        // too.
        const auto left = static_cast<long long>(std::ceil(seconds * (1 - share) / share));
        if (left >= 3600)
            std::snprintf(text, sizeof text, "  %lld:%02lld:%02lld left", left / 3600,
                          left / 60 % 60, left % 60);
        else
            std::snprintf(text, sizeof text, "  %lld:%02lld left", left / 60, left % 60);
        line += text;
    }
    return line;
}

ExportProgressLine::ExportProgressLine(std::string target, std::FILE* stream)
    : target_(std::move(target)), stream_(stream) {
    // With no stream given, standard error is used only when it is a terminal. Otherwise stream_
    // stays null and update writes nothing.
    if (!stream_ && ::isatty(STDERR_FILENO)) stream_ = stderr;
}

ExportProgressLine::~ExportProgressLine() {
    // The newline moves later output below the progress line.
    if (showing_) {
        std::fputc('\n', stream_);
        std::fflush(stream_);
    }
}

bool ExportProgressLine::update(std::uint64_t done, std::uint64_t total, std::uint64_t bytes) {
    // Every path returns true.
    if (!stream_) return true;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    if (seconds < kQuietSeconds) return true;
    // Updates come at most every 0.25 s, except one reporting done >= total, which always prints,
    // so the line ends on its final state.
    if (showing_ && done < total &&
        std::chrono::duration<double>(now - shown_).count() < kRefreshSeconds)
        return true;
    std::string line = progressLineText(target_, done, total, bytes, seconds);
    // Blanks over the rest of a longer earlier line.
    const std::size_t width = line.size();
    if (width < width_) line.append(width_ - width, ' ');
    width_ = width;
    // The carriage return returns to the line start, so each update overwrites the last in place.
    std::fputc('\r', stream_);
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
    showing_ = true;
    shown_ = now;
    return true;
}

}  // namespace kyd::dataset
