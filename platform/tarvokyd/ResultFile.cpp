// One history or map file as the reader library serves it.
#include "platform/tarvokyd/ResultFile.h"

#include <sys/stat.h>

#include <cctype>
#include <list>
#include <mutex>

#include "platform/tarvokyd/OpenFiles.h"
#include "platform/zevozuv/NameBlock.h"
#include "platform/zevozuv/PltFile.h"
#include "platform/zevozuv/PltLayout.h"

namespace tarvokyd {

namespace {

// The block holds n slots of width characters each. Trailing blanks are cut. A slot of all blanks
// gives "", since find_last_not_of returns npos and npos + 1 is 0.
std::vector<std::string> splitBlock(const std::vector<char>& block, int32_t n, int32_t width) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        std::string_view slot(block.data() + static_cast<size_t>(i) * static_cast<size_t>(width),
                              static_cast<size_t>(width));
        names.emplace_back(slot.substr(0, slot.find_last_not_of(' ') + 1));
    }
    return names;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The times of the files read last. Reading a file's times touches every record (the whole
// file when records are small), and a client asks for values of the same file again and
// again; a file that changed (size, time of change, or another file under the name) is read
// anew.
struct TimesKey {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // Holds st_mtim in nanoseconds, set by timesKeyOf.
    int64_t changed = 0;
    bool operator==(const TimesKey&) const = default;
};

class TimesCache {
  public:
    // Keeps the four files read most recently: find moves a hit to the front, and add drops the
    // last entry once there are more than four.
    static constexpr size_t kFiles = 4;

    std::shared_ptr<const std::vector<double>> find(const TimesKey& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().second;
            }
        }
        return nullptr;
    }
    void add(const TimesKey& key, std::shared_ptr<const std::vector<double>> times) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.emplace_front(key, std::move(times));
        if (entries_.size() > kFiles) entries_.pop_back();
    }

  private:
    std::mutex mutex_;
    std::list<std::pair<TimesKey, std::shared_ptr<const std::vector<double>>>> entries_;
};

TimesCache& timesCache() {
    static TimesCache cache;
    return cache;
}

// Nothing when stat fails; times() then reads the file and does not cache the result.
std::optional<TimesKey> timesKeyOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return TimesKey{path, st.st_dev, st.st_ino, st.st_size,
                    static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

// The open file is the one shared through openFile, so ResultFile objects for the same unchanged
// file share one descriptor.
ResultFile::ResultFile(const std::string& path) : file_(openFile(path)) {}

ResultFile::~ResultFile() = default;

int32_t ResultFile::parameterCount() const { return file_->layout().nPars(); }

int32_t ResultFile::locationCount() const { return file_->layout().nLocs(); }

int32_t ResultFile::timeCount() const { return file_->nTimes(); }

std::vector<std::string> ResultFile::parameterNames() const {
    const int32_t n = parameterCount();
    // A buffer of n fixed-width name slots, filled by readParNames and split by splitBlock.
    std::vector<char> block(static_cast<size_t>(n) * zevozuv::kParNameLength);
    file_->readParNames(n, block.data(), zevozuv::kParNameLength);
    return splitBlock(block, n, zevozuv::kParNameLength);
}

// Numbers from 1: segmentName(1) gives "segment 1".
std::string segmentName(int32_t number) { return "segment " + std::to_string(number); }

bool ResultFile::isMap() const { return file_->layout().kind() == zevozuv::FileKind::Map; }

std::vector<std::string> ResultFile::locationNames() const {
    const int32_t n = locationCount();
    // A map file's names are made up, not read from the file.
    if (isMap()) {
        std::vector<std::string> names;
        names.reserve(static_cast<size_t>(n));
        for (int32_t i = 1; i <= n; ++i) names.push_back(segmentName(i));
        return names;
    }
    std::vector<char> block(static_cast<size_t>(n) * zevozuv::kLocNameLength);
    file_->readLocNames(n, block.data(), zevozuv::kLocNameLength);
    return splitBlock(block, n, zevozuv::kLocNameLength);
}

std::vector<int32_t> ResultFile::locationIds() const {
    std::vector<int32_t> ids(static_cast<size_t>(locationCount()));
    file_->readLocIds(locationCount(), ids.data());
    return ids;
}

// Callers get the shared cached vector, which is why it is const.
std::shared_ptr<const std::vector<double>> ResultFile::times() const {
    // The key is taken before the times are read: a file that changes meanwhile is read again
    // next time.
    const std::optional<TimesKey> key = timesKeyOf(file_->path());
    if (key) {
        if (auto cached = timesCache().find(*key)) return cached;
    }
    const int32_t n = timeCount();
    auto julians = std::make_shared<std::vector<double>>(static_cast<size_t>(n));
    // With no times, nothing is read; the empty vector is still cached.
    if (n > 0) file_->readTimes(n, julians->data());
    if (key) timesCache().add(*key, julians);
    return julians;
}

void ResultFile::readValues(int32_t parameter, std::span<const int32_t> locations,
                            std::span<const int32_t> times, float* values) const {
    // With no locations or no times there is nothing to read, and values is left untouched.
    if (locations.empty() || times.empty()) return;
    const int32_t pars[1] = {parameter};
    file_->readSelection(pars, locations, times, values);
}

// Takes the text after the last "(" or "[": "Temp (degC)" gives "degC", and "Flow [m3/s" gives
// "m3/s". Without a bracket the unit is "".
std::string unitOfName(std::string_view name) {
    const size_t open = name.find_last_of("([");
    if (open == std::string_view::npos) return {};
    std::string_view inside = name.substr(open + 1);
    // A name cut to its field may have lost the closing bracket: the unit runs to the end.
    inside = inside.substr(0, inside.find(name[open] == '(' ? ')' : ']'));
    return std::string(zevozuv::trimBlanks(inside));
}

// "*" matches any run of characters and "?" any one; other characters compare without case. An
// empty pattern matches everything, so "BOD*" matches "bod5".
bool matchesPattern(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return true;
    // Iterative matching with one back-tracking point for the last "*".
    size_t t = 0, p = 0;
    size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            // A mismatch after a "*": the star takes one more character of the text, and matching
            // resumes just after it.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace tarvokyd
