// Listing data files on standard output.
#include "viewer/shell/FileListing.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/Runtime.h"
#include "viewer/base/Utilities.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TvoError.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/Reports.h"

namespace kyd::shell {

using namespace kyd::base;

namespace {

// Date values from year 100 to 9999 are shown as ISO date-times.
bool isShowableDate(double value) {
    // NaN and infinities fail the isfinite test and are written as numbers by timeText.
    return std::isfinite(value) && value >= -657434.0 && value < 2958466.0;
}

// Values outside the date range are printed with up to 10 significant digits, so -1000000 gives
// "-1000000".
std::string timeText(double value) {
    if (isShowableDate(value))
        return kyd::platform::runtime::formatDate(value, "yyyy-mm-dd hh:nn:ss");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

// One item a line: backslashes, tabs and line breaks inside names are escaped.
std::string escaped(const std::string& text) {
    std::string r;
    r.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\t': r += "\\t"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

// CR and LF each end a line and empty pieces are dropped, so "a\r\n\r\nb" gives "a" and "b".
void splitLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Holds the file being listed between list and fail, so every error line names it. It works
// through the shared kydInstance, whose dataset it sets for HIS and MAP files and clears again on
// both success and failure.
class Lister {
public:
    Lister(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    bool list(const std::string& name) {
        kyd::dataset::clsKyd& kyd = kydInstance();
        file_ = funFullPathName(name);
        const std::string type = kyd.funTypeOfFile(file_);
        kyd.ClearLastError();
        kyd.Dataset(nullptr);
        // Only existing HIS and MAP files are opened as datasets. Other types are read by kyd with
        // no dataset set.
        if (FileExists(file_) && (type == "his" || type == "map")) {
            auto dataset = kyd::plt::OpenDataSet(file_, 1);
            if (!dataset) {
                int code = kyd::plt::LastErrorCode();
                // When the library reports code 0 although opening failed, 21 is passed on
                // instead, so that fail still gets a nonzero code.
                return fail(code != 0 ? static_cast<kyd::dataset::KydError>(code) : 21,
                            kyd::plt::LastErrorMessage());
            }
            kyd.Dataset(dataset);
        }
        out_ << "file\t" << file_ << '\n' << "type\t" << type << '\n';

        std::string info;
        // Each step stops at the first error. Lines already written stay on out, and fail flushes
        // them before the error so the two streams keep their order.
        if (auto code = kyd.funGetInfo(file_, info)) return fail(code);
        std::vector<std::string> lines;
        splitLines(info, lines);
        for (const std::string& line : lines) out_ << "info\t" << escaped(line) << '\n';

        kyd::dataset::StringList names;
        kyd::dataset::IntList codes;
        if (auto code = kyd.funGetPar(file_, names, codes, false)) return fail(code);
        // The lists may start at any lower bound; upper() is inclusive.
        for (int32_t i = names.lower; i <= names.upper(); ++i)
            out_ << "parameter\t" << codes[i] << '\t' << escaped(names[i]) << '\n';
        if (auto code = kyd.funGetLoc(file_, names, codes, false)) return fail(code);
        for (int32_t i = names.lower; i <= names.upper(); ++i)
            out_ << "location\t" << codes[i] << '\t' << escaped(names[i]) << '\n';

        kyd::dataset::DoubleList times;
        bool equidistant = false;
        if (auto code = kyd.funGetTim(file_, times, equidistant, true)) return fail(code);
        for (int32_t i = times.lower; i <= times.upper(); ++i)
            out_ << "time\t" << (i - times.lower + 1) << '\t' << timeText(times[i]) << '\n';
        out_ << "equidistant\t" << (equidistant ? "True" : "False") << '\n';
        out_.flush();
        kyd.Dataset(nullptr);
        return true;
    }

private:
    // A detail given by the caller is shown in place of kyd's last error text. The dataset is
    // cleared so the next file starts without it.
    bool fail(kyd::dataset::KydError code, const std::string& detail = {}) {
        kyd::dataset::clsKyd& kyd = kydInstance();
        std::string text = detail.empty() ? kyd.strLastError() : detail;
        out_.flush();
        err_ << "Kyd_View: " << file_ << ": " << kyd.funErrInfo(code);
        if (!text.empty()) err_ << " ( Error: " << text << ")";
        err_ << '\n';
        err_.flush();
        kyd.Dataset(nullptr);
        return false;
    }

    std::ostream& out_;
    std::ostream& err_;
    std::string file_;
};

}  // namespace

// Exit status 2 means no files were given, 1 means some file failed and 0 means every file was
// listed.
int listFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    if (files.empty()) {
        err << "Kyd_View: --list needs at least one data file\n";
        return 2;
    }
    Lister lister(out, err);
    bool allListed = true;
    for (const std::string& file : files) {
        try {
            // The list call comes first in the expression, so later files are still listed after a
            // failure instead of being cut off by &&.
            allListed = lister.list(file) && allListed;
        } catch (const kyd::plt::TvoError& e) {
            err << "Kyd_View: " << file << ": " << e.what() << '\n';
            allListed = false;
        } catch (const std::exception& e) {
            err << "Kyd_View: " << file << ": " << failureText(e, "list the file") << '\n';
            allListed = false;
        }
    }
    return allListed ? 0 : 1;
}

}  // namespace kyd::shell
