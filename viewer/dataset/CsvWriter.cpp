// Writing the separated text export.
#include "viewer/dataset/CsvWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/runtime/NumberFormat.h"
#include "viewer/dataset/ReplacementFile.h"

namespace kyd::dataset {

namespace {

constexpr const char* kLineEnd = "\r\n";

// The information text on one line: every line break becomes one blank.
std::string oneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return line;
}

// Lines into a file opened for writing; remembers the first failure.
class LineFile {
  public:
    // Writes file; messages name shown, the file the user asked for.
    LineFile(const std::filesystem::path& file, const std::filesystem::path& shown) : path_(shown) {
        file_ = std::fopen(file.c_str(), "wb");
        if (!file_)
            throw std::runtime_error(fileErrorText("Cannot create", path_, std::strerror(errno)));
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    }
    ~LineFile() {
        if (file_) std::fclose(file_);
    }
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    void put(const std::string& text) {
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail();
    }
    void close() {
        std::FILE* file = file_;
        file_ = nullptr;
        const bool written = std::fflush(file) == 0 && !std::ferror(file);
        const int error = errno;
        if (std::fclose(file) != 0 || !written)
            throw std::runtime_error(
                fileErrorText("Cannot write", path_, std::strerror(written ? errno : error)));
    }

  private:
    [[noreturn]] void fail() {
        throw std::runtime_error(fileErrorText("Cannot write", path_, std::strerror(errno)));
    }

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

}  // namespace

std::string csvNumber(float value, const std::string& decimalSeparator) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    // The float's shortest digits, then the program's plain number text of them.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0.0;
    std::from_chars(buffer, written.ptr, shortest);
    std::string text = platform::runtime::formatNumber(shortest, "");
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

std::string csvCell(const std::string& text, const std::string& separator) {
    const bool special = (!separator.empty() && text.find(separator) != std::string::npos) ||
                         text.find_first_of("\"\r\n") != std::string::npos;
    if (!special) return text;
    std::string cell = "\"";
    for (char c : text) {
        if (c == '"') cell += '"';
        cell += c;
    }
    return cell + "\"";
}

void writeCsvFile(const std::string& file, const std::string& strInfo, const std::string& strSource,
                  const ExportSelection& data, const CsvLayout& layout) {
    if (layout.xAxis < 1 || layout.xAxis > 3)
        throw std::runtime_error("Internal error: x-axis type " + std::to_string(layout.xAxis));
    data.checkShape();
    const std::string& s = layout.separator;
    const std::int32_t nPar = data.nPar();
    const std::int32_t nLoc = data.nLoc();
    const std::int32_t nTim = data.nTim();
    auto cell = [&](const std::string& text) { return s + csvCell(text, s); };
    auto number = [&](std::int32_t l, std::int32_t p, std::int32_t t) {
        return s + csvCell(csvNumber(data.value(l, p, t), layout.decimalSeparator), s);
    };
    const auto& par = data.strPar.items;
    const auto& loc = data.strLoc.items;
    const auto& tim = data.strTim.items;

    ReplacementFile target(file);
    LineFile out(target.path(), target.target());
    out.put(cell(oneLine(strInfo)) + kLineEnd);
    out.put(s + kLineEnd);
    out.put("Source" + cell(strSource) + kLineEnd);

    // Two header lines naming each cell (outer dimension, inner dimension),
    // then one line per item of the remaining dimension.
    std::string first;
    std::string second;
    switch (layout.xAxis) {
        case 1:
            first = "Location:";
            second = "Timestep:";
            for (std::int32_t l = 0; l < nLoc; ++l)
                for (std::int32_t t = 0; t < nTim; ++t)
                    first += cell(loc[l]), second += cell(tim[t]);
            out.put(first + kLineEnd);
            out.put(second + kLineEnd);
            for (std::int32_t p = 0; p < nPar; ++p) {
                std::string line = csvCell(par[p], s);
                for (std::int32_t l = 0; l < nLoc; ++l)
                    for (std::int32_t t = 0; t < nTim; ++t) line += number(l, p, t);
                out.put(line + kLineEnd);
            }
            break;
        case 2:
            first = "Timestep:";
            second = "Parameter:";
            for (std::int32_t t = 0; t < nTim; ++t)
                for (std::int32_t p = 0; p < nPar; ++p)
                    first += cell(tim[t]), second += cell(par[p]);
            out.put(first + kLineEnd);
            out.put(second + kLineEnd);
            for (std::int32_t l = 0; l < nLoc; ++l) {
                std::string line = csvCell(loc[l], s);
                for (std::int32_t t = 0; t < nTim; ++t)
                    for (std::int32_t p = 0; p < nPar; ++p) line += number(l, p, t);
                out.put(line + kLineEnd);
            }
            break;
        default:
            first = "Parameter:";
            second = "Location:";
            for (std::int32_t p = 0; p < nPar; ++p)
                for (std::int32_t l = 0; l < nLoc; ++l)
                    first += cell(par[p]), second += cell(loc[l]);
            out.put(first + kLineEnd);
            out.put(second + kLineEnd);
            for (std::int32_t t = 0; t < nTim; ++t) {
                std::string line = csvCell(tim[t], s);
                for (std::int32_t p = 0; p < nPar; ++p)
                    for (std::int32_t l = 0; l < nLoc; ++l) line += number(l, p, t);
                out.put(line + kLineEnd);
            }
            break;
    }
    out.close();
    target.commit();
}

}  // namespace kyd::dataset
