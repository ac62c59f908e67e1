// One history or map file as the reader library serves it: the lists of parameters,
// locations and times, and the values of one parameter for given locations and times. The
// reading itself is libzevozuv's (PltFile), so both libraries see a file the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zevozuv {
class PltFile;
}

namespace tarvokyd {

class ResultFile {
  public:
    // Opens an existing file (or takes the one kept open while it is unchanged, see
    // OpenFiles.h); throws zevozuv::PltError (3, 10, 14, ...) when it cannot.
    explicit ResultFile(const std::string& path);
    ~ResultFile();

    int32_t parameterCount() const;
    int32_t locationCount() const;
    int32_t timeCount() const;

    // Names without trailing blanks, in file order. Map segments are "segment 1" ...
    std::vector<std::string> parameterNames() const;
    std::vector<std::string> locationNames() const;
    bool isMap() const;
    // History files: the stored identifiers; map files: 1..n.
    std::vector<int32_t> locationIds() const;
    // Julian days, in file order (kept for the few files read last, while they do not change).
    std::shared_ptr<const std::vector<double>> times() const;

    // values[l + nl * t] for the 1-based parameter index and the 1-based location and time
    // indices given (any order, repeats allowed); reads only the bytes of those values.
    void readValues(int32_t parameter, std::span<const int32_t> locations,
                    std::span<const int32_t> times, float* values) const;

  private:
    std::shared_ptr<const zevozuv::PltFile> file_;
};

// The name of map segment `number` (from 1): "segment 1", ...
std::string segmentName(int32_t number);

// The unit in a parameter name: the text after its last opening bracket, "(" or "[", up to
// the matching closing one (or the end of a name cut short), without surrounding blanks;
// empty when the name has no bracket.
std::string unitOfName(std::string_view name);

// Whether `text` matches `pattern`: "*" any run of characters, "?" one character, case
// ignored (ASCII); an empty pattern matches everything.
bool matchesPattern(std::string_view text, std::string_view pattern);

}  // namespace tarvokyd
