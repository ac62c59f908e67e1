// Writing the Excel workbook export.
#include "viewer/dataset/XlsxWriter.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/runtime/DateFormat.h"
#include "platform/text/Cp1252.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/ExportLayout.h"
#include "viewer/dataset/ReplacementFile.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset {

namespace {

using namespace layout;

namespace fs = std::filesystem;

// Three lines of information and two header lines above the values.
constexpr lxw_row_t kHeaderRows = 5;
// The sheet's name; the file's name says what it holds.
constexpr const char* kSheetName = "Export";
constexpr const char* kDateFormat = "yyyy-mm-dd hh:mm:ss";
// Date values a date-time cell shows as the same day: from 1900-03-01 (the
// sheet counts a 29 February 1900 before it) up to the end of year 9999.
constexpr double kFirstSheetDate = 61.0;
constexpr double kEndOfSheetDates = 2958466.0;
// The most UTF-16 characters a cell holds.
constexpr std::size_t kMaxCellUnits = 32767;
// Above this many cells the sheet's text may pass the 4 GB of a plain zip entry.
constexpr std::uint64_t kZip64Cells = 40'000'000;

// Rows and columns of the sheet, the header rows and the name column included.
std::uint64_t rowsOf(const Table& table) {
    return kHeaderRows + static_cast<std::uint64_t>(std::max(table.count[table.line], 0));
}
std::uint64_t columnsOf(const Table& table) {
    const std::uint64_t cells = static_cast<std::uint64_t>(std::max(table.count[table.outer], 0)) *
                                static_cast<std::uint64_t>(std::max(table.count[table.inner], 0));
    return std::max<std::uint64_t>(2, 1 + cells);  // the information text stands in column B
}
bool fits(const Table& table) {
    return rowsOf(table) <= kXlsxMaxRows && columnsOf(table) <= kXlsxMaxColumns;
}

// Text as a cell can hold it: UTF-8 (bytes that are not are read as the code
// page of files written on Windows), cut to the characters a cell holds.
std::string cellText(std::string_view text) {
    std::string utf8 = platform::text::textToUtf8(text);
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
        if (units > kMaxCellUnits) {
            utf8.resize(i);
            break;
        }
    }
    return utf8;
}

// The number a float's shortest decimal text spells: 0.1f is written as 0.1,
// not as the 0.100000001490116 its binary value is.
double sheetNumber(float value) {
    char text[48];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double number = value;
    std::from_chars(text, written.ptr, number);
    return number;
}

// How a time step is written.
struct TimeCell {
    enum Kind { Date, Number, Text } kind = Text;
    double value = 0.0;
    std::string text;
};

// A date-time cell from 1900-03-01 on (where the sheet's day numbers are the
// program's date values); a number for a numbered step (a text that is the
// step's number); else text: the date as "yyyy-mm-dd hh:mm:ss" where a sheet
// has no date for it, the step's own text when it is no date at all.
TimeCell timeCell(const ExportSelection& data, std::int32_t t) {
    const std::string& text = data.strTim.items.at(static_cast<std::size_t>(t));
    double date;
    try {
        date = data.timeDate(t);
    } catch (const std::runtime_error&) {
        return {TimeCell::Text, 0.0, cellText(text)};
    }
    if (!std::isfinite(date)) return {TimeCell::Text, 0.0, cellText(text)};
    if (const auto number = strictNumber(text); number && *number == date)
        return {TimeCell::Number, date, {}};
    if (date >= kFirstSheetDate && date < kEndOfSheetDates) return {TimeCell::Date, date, {}};
    // Year 100 to 9999: the years the date text has four digits for.
    if (date >= -657434.0 && date < kEndOfSheetDates)
        return {TimeCell::Text, 0.0, platform::runtime::formatDate(date, kDateFormat)};
    return {TimeCell::Text, 0.0, cellText(text)};
}

// The C locale for this thread while it lives: the library writes numbers
// with the C library's formatting, which must not take a decimal comma.
class ClassicLocale {
  public:
    ClassicLocale() {
        static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (classic != locale_t(0)) previous_ = ::uselocale(classic);
    }
    ~ClassicLocale() {
        if (previous_ != locale_t(0)) ::uselocale(previous_);
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

  private:
    locale_t previous_ = locale_t(0);
};

// The library's text of an error, without the closing point.
std::string causeOf(lxw_error error) {
    std::string text = lxw_strerror(error);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

// The workbook being written into file (shown as target), with its one
// sheet. The library keeps the rows in an unnamed temporary file in folder;
// whatever happens, it is closed and gone when the workbook goes.
class Workbook {
  public:
    Workbook(const fs::path& file, const fs::path& target, const fs::path& folder, bool zip64)
        : file_(file.string()), target_(target.string()), folder_(folder.string()) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = folder_.data();
        options.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
        book_ = workbook_new_opt(file_.c_str(), &options);
        if (book_ == nullptr)
            throw std::runtime_error(fileErrorText("Cannot create", target, "not enough memory"));
        errno = 0;
        sheet_ = workbook_add_worksheet(book_, kSheetName);
        if (sheet_ == nullptr || sheet_->optimize_tmpfile == nullptr) {
            const int error = errno;
            discard();
            throw std::runtime_error(fileErrorText(
                "Cannot create", target,
                "no temporary file in '" + folder_ + "'" +
                    (error != 0 ? std::string(": ") + std::strerror(error) : std::string())));
        }
        dateFormat_ = workbook_add_format(book_);
        if (dateFormat_ == nullptr) {
            discard();
            throw std::runtime_error(fileErrorText("Cannot create", target, "not enough memory"));
        }
        format_set_num_format(dateFormat_, kDateFormat);
    }
    ~Workbook() { discard(); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* sheet() const { return sheet_; }

    void number(lxw_row_t row, lxw_col_t column, double value) {
        check(worksheet_write_number(sheet_, row, column, value, nullptr));
    }
    void date(lxw_row_t row, lxw_col_t column, double value) {
        check(worksheet_write_number(sheet_, row, column, xlsxDateNumber(value), dateFormat_));
    }
    void text(lxw_row_t row, lxw_col_t column, const std::string& text) {
        if (!text.empty())
            check(worksheet_write_string(sheet_, row, column, text.c_str(), nullptr));
    }

    // Throws when the rows written so far did not all reach the temporary file.
    void checkTemporary() {
        std::FILE* rows = sheet_->optimize_tmpfile;
        if (rows == nullptr) return;
        errno = 0;
        const bool flushed = std::fflush(rows) == 0;
        const int error = errno;
        if (flushed && std::ferror(rows) == 0) return;
        throw std::runtime_error(
            fileErrorText("Cannot write", target_,
                          "the temporary file in '" + folder_ + "' could not be written" +
                              (!flushed && error != 0 ? std::string(": ") + std::strerror(error)
                                                      : std::string())));
    }

    // Packs the workbook into the file; throws with the cause when that fails.
    void close() {
        checkTemporary();
        std::FILE* rows = sheet_->optimize_tmpfile;
        struct stat before {};
        const int fd = rows != nullptr ? ::fileno(rows) : -1;
        const bool known = fd >= 0 && ::fstat(fd, &before) == 0;
        lxw_workbook* book = book_;
        book_ = nullptr;
        sheet_ = nullptr;
        errno = 0;
        const lxw_error closed = workbook_close(book);
        const int error = errno;
        if (closed == LXW_NO_ERROR) return;
        // A failed close frees the workbook but may leave the rows' file open.
        struct stat after {};
        if (known && ::fstat(fd, &after) == 0 && after.st_dev == before.st_dev &&
            after.st_ino == before.st_ino)
            std::fclose(rows);
        std::string cause = causeOf(closed);
        if (error != 0) cause += " (" + std::string(std::strerror(error)) + ")";
        throw std::runtime_error(
            withTargetName(fileErrorText("Cannot write", target_, cause), file_, target_));
    }

  private:
    void check(lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(fileErrorText("Cannot write", target_, causeOf(error)));
    }
    // Frees a workbook that is not to be written, closing its rows' file
    // (which freeing alone would leave open).
    void discard() {
        if (book_ == nullptr) return;
        if (sheet_ != nullptr && sheet_->optimize_tmpfile != nullptr) {
            std::fclose(sheet_->optimize_tmpfile);
            sheet_->optimize_tmpfile = nullptr;
            sheet_->file = nullptr;
        }
        lxw_workbook_free(book_);
        book_ = nullptr;
        sheet_ = nullptr;
    }

    std::string file_, target_, folder_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
};

// The names of the selection as cells.
struct Names {
    std::vector<std::string> par, loc;
    std::vector<TimeCell> tim;
};

Names namesOf(const ExportSelection& data) {
    Names names;
    names.par.reserve(data.strPar.items.size());
    for (const auto& name : data.strPar.items) names.par.push_back(cellText(name));
    names.loc.reserve(data.strLoc.items.size());
    for (const auto& name : data.strLoc.items) names.loc.push_back(cellText(name));
    names.tim.reserve(data.strTim.items.size());
    for (std::int32_t t = 0; t < data.nTim(); ++t) names.tim.push_back(timeCell(data, t));
    return names;
}

// The width a name or time step needs in a column, in characters.
double headerWidth(const Names& names, Dim dim, std::int32_t item) {
    const auto i = static_cast<std::size_t>(item);
    auto characters = [](const std::string& text) {
        // UTF-8: count the bytes that start a character.
        return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    };
    if (dim == Par) return characters(names.par[i]) + 1.0;
    if (dim == Loc) return characters(names.loc[i]) + 1.0;
    const TimeCell& cell = names.tim[i];
    if (cell.kind == TimeCell::Date) return 19.0;
    if (cell.kind == TimeCell::Number) return 10.0;
    return characters(cell.text) + 1.0;
}

void writeName(Workbook& book, const Names& names, Dim dim, std::int32_t item, lxw_row_t row,
               lxw_col_t column) {
    const auto i = static_cast<std::size_t>(item);
    if (dim == Par) return book.text(row, column, names.par[i]);
    if (dim == Loc) return book.text(row, column, names.loc[i]);
    const TimeCell& cell = names.tim[i];
    switch (cell.kind) {
        case TimeCell::Date:
            return book.date(row, column, cell.value);
        case TimeCell::Number:
            return book.number(row, column, cell.value);
        case TimeCell::Text:
            return book.text(row, column, cell.text);
    }
}

// Writes the values of box (read into block, parameter fastest), with the
// line's name before its first cell; missing values stay empty cells.
void writeBox(Workbook& book, const ExportSelection& data, const Names& names, const Table& table,
              const Box& box, const float* block) {
    std::size_t dimCount[3];
    dimCount[table.line] = static_cast<std::size_t>(box.line.count);
    dimCount[table.outer] = static_cast<std::size_t>(box.outer.count);
    dimCount[table.inner] = static_cast<std::size_t>(box.inner.count);
    const std::size_t stride[3] = {1, dimCount[Par], dimCount[Par] * dimCount[Loc]};
    const std::size_t sLine = stride[table.line], sOuter = stride[table.outer],
                      sInner = stride[table.inner];
    const bool starts = box.outer.first == 0 && box.inner.first == 0;
    const std::size_t inner = static_cast<std::size_t>(table.count[table.inner]);
    for (std::int32_t l = 0; l < box.line.count; ++l) {
        const auto row = static_cast<lxw_row_t>(kHeaderRows + box.line.first + l);
        if (starts) writeName(book, names, table.line, box.line.first + l, row, 0);
        const float* lineValues = block + static_cast<std::size_t>(l) * sLine;
        for (std::int32_t o = 0; o < box.outer.count; ++o) {
            const float* v = lineValues + static_cast<std::size_t>(o) * sOuter;
            const std::size_t first = 1 + static_cast<std::size_t>(box.outer.first + o) * inner +
                                      static_cast<std::size_t>(box.inner.first);
            for (std::int32_t i = 0; i < box.inner.count; ++i, v += sInner) {
                if (data.isMissing(*v)) continue;
                book.number(row, static_cast<lxw_col_t>(first + static_cast<std::size_t>(i)),
                            sheetNumber(*v));
            }
        }
    }
}

void writeSheet(Workbook& book, const std::string& strInfo, const std::string& strSource,
                const ExportSelection& data, const Table& table, ValueBlocks& source,
                ExportProgress* progress) {
    const Names names = namesOf(data);
    lxw_worksheet* sheet = book.sheet();
    // Columns wide enough for the names and dates in them, within bounds.
    double firstWidth = 10.0;
    for (std::int32_t l = 0; l < table.count[table.line]; ++l)
        firstWidth = std::max(firstWidth, headerWidth(names, table.line, l));
    worksheet_set_column(sheet, 0, 0, std::min(firstWidth, 50.0), nullptr);
    const std::int32_t nOuterColumns = table.count[table.outer];
    const std::int32_t nInnerColumns = table.count[table.inner];
    for (std::int32_t o = 0; o < nOuterColumns; ++o) {
        const double outerWidth = headerWidth(names, table.outer, o);
        for (std::int32_t i = 0; i < nInnerColumns; ++i) {
            const double width =
                std::clamp(std::max(outerWidth, headerWidth(names, table.inner, i)), 10.0, 50.0);
            const auto column = static_cast<lxw_col_t>(1 + o * nInnerColumns + i);
            worksheet_set_column(sheet, column, column, width, nullptr);
        }
    }
    worksheet_freeze_panes(sheet, kHeaderRows, 1);

    book.text(0, 1, cellText(oneLine(strInfo)));
    book.text(2, 0, "Source");
    book.text(2, 1, cellText(strSource));
    book.text(3, 0, table.firstLabel);
    const std::int32_t nOuter = table.count[table.outer], nInner = table.count[table.inner];
    for (std::int32_t o = 0; o < nOuter; ++o)
        for (std::int32_t i = 0; i < nInner; ++i)
            writeName(book, names, table.outer, o, 3, static_cast<lxw_col_t>(1 + o * nInner + i));
    book.text(4, 0, table.secondLabel);
    for (std::int32_t o = 0; o < nOuter; ++o)
        for (std::int32_t i = 0; i < nInner; ++i)
            writeName(book, names, table.inner, i, 4, static_cast<lxw_col_t>(1 + o * nInner + i));

    // Then the values, a block at a time, row after row as the library's
    // constant-memory mode needs them.
    const std::uint64_t total = cellCount(table);
    const std::size_t limit =
        std::min<std::size_t>(exportBlockValues(), std::max<std::uint64_t>(total, 1));
    std::unique_ptr<float[]> block = allocateValues(limit, "of a block of the export");
    std::uint64_t done = 0;
    forEachPiece(wholeBox(table), limit, [&](const Box& box) {
        readBox(source, table, box, block.get());
        writeBox(book, data, names, table, box, block.get());
        book.checkTemporary();
        done += cellCount(box);
        // Packing the workbook at the end takes about as long as writing its
        // rows and reports nothing: the rows count for the first half. The
        // size of the target is known only when it is packed.
        if (progress && !progress->update(done / 2, total, 0)) throw ExportCancelled();
    });
}

const char* xAxisName(int xAxis) {
    return xAxis == 1 ? "Parameters" : xAxis == 2 ? "Locations" : "Time steps";
}

}  // namespace

std::string xlsxLimitProblem(const ExportSelection& data, int xAxis) {
    if (xAxis < 1 || xAxis > 3) return {};
    const Table table = tableOf(data, xAxis);
    const std::uint64_t rows = rowsOf(table), columns = columnsOf(table);
    const bool tooManyRows = rows > kXlsxMaxRows, tooManyColumns = columns > kXlsxMaxColumns;
    if (!tooManyRows && !tooManyColumns) return {};
    std::string need, limit;
    if (tooManyRows) {
        need = std::to_string(rows) + " rows";
        limit = std::to_string(kXlsxMaxRows) + " rows";
    }
    if (tooManyColumns) {
        need += (need.empty() ? "" : " and ") + std::to_string(columns) + " columns";
        limit += (limit.empty() ? "" : " and ") + std::to_string(kXlsxMaxColumns) + " columns";
    }
    std::string other;
    for (int axis = 1; axis <= 3; ++axis)
        if (axis != xAxis && fits(tableOf(data, axis)))
            other += std::string(other.empty() ? "" : " or ") + xAxisName(axis);
    return "The selection needs " + need + ", more than the " + limit +
           " of a worksheet: choose another x-axis layout" +
           (other.empty() ? std::string() : " (" + other + " fits)") +
           " or export to separated text (.csv)";
}

void writeXlsxFile(const std::string& file, const std::string& strInfo,
                   const std::string& strSource, const ExportSelection& data, int xAxis) {
    if (const StreamedValues* streamed = StreamedValues::of(data.sngValue))
        return writeXlsxFile(file, strInfo, strSource, data, xAxis, streamed->source(),
                             streamed->progress());
    checkXAxis(xAxis);
    data.checkShape();
    ArrayBlocks source(data.sngValue);
    writeXlsxFile(file, strInfo, strSource, data, xAxis, source, nullptr);
}

void writeXlsxFile(const std::string& file, const std::string& strInfo,
                   const std::string& strSource, const ExportSelection& data, int xAxis,
                   ValueBlocks& source, ExportProgress* progress) {
    checkXAxis(xAxis);
    data.checkShape(source);
    if (const std::string problem = xlsxLimitProblem(data, xAxis); !problem.empty())
        throw std::runtime_error(problem);
    const Table table = tableOf(data, xAxis);

    ReplacementFile target(file);
    // Made at once, so that a folder that takes no file is said before any
    // value is read; the workbook is packed into it at the end.
    const int fd = ::open(target.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error(
            fileErrorText("Cannot create", target.target(), std::strerror(errno)));
    ::close(fd);
    const fs::path folder =
        target.path().parent_path().empty() ? fs::path(".") : target.path().parent_path();
    const ClassicLocale classic;
    Workbook book(target.path(), target.target(), folder,
                  static_cast<std::uint64_t>(rowsOf(table)) * columnsOf(table) > kZip64Cells);
    writeSheet(book, strInfo, strSource, data, table, source, progress);
    book.close();
    target.commit();
    if (progress) {
        std::error_code ec;
        const auto size = fs::file_size(target.target(), ec);
        progress->update(cellCount(table), cellCount(table), ec ? 0 : size);  // written: a cancel comes too late
    }
}

double xlsxDateNumber(double dateValue) {
    // The workbook holds a number as its text with 16 significant digits.
    // That text, read as digits d and decimals k, is d / 10^k; the instant is
    // ms / 86400000 days. Both sides are compared in integers.
    constexpr std::int64_t kMsPerDay = 86400000;
    const auto ms = static_cast<std::int64_t>(std::llround(dateValue * kMsPerDay));
    const double instant = static_cast<double>(ms) / kMsPerDay;
    struct Written {
        __int128 mantissa = 0;
        int decimals = 0;
        bool plain = false;  // without an exponent
    };
    auto written = [](double number) {
        char text[64];
        std::snprintf(text, sizeof text, "%.16G", number);
        const std::string_view view(text);
        Written w;
        if (view.find_first_of("Ee") != std::string_view::npos) return w;
        const std::size_t point = view.find_first_of(".,");  // whatever the locale
        for (std::size_t i = 0; i < view.size(); ++i)
            if (i != point) w.mantissa = w.mantissa * 10 + (view[i] - '0');
        if (point != std::string_view::npos) w.decimals = static_cast<int>(view.size() - point - 1);
        w.plain = true;
        return w;
    };
    auto notBelow = [&](const Written& w) {
        __int128 scale = 1;
        for (int i = 0; i < w.decimals; ++i) scale *= 10;
        return w.mantissa * kMsPerDay >= static_cast<__int128>(ms) * scale;
    };
    const Written first = written(instant);
    if (!first.plain || notBelow(first)) return instant;
    // Below the instant: the next numbers up on the 16-digit grid, until one
    // is written as itself (where doubles are coarser than the grid, two
    // grid steps can fall on one double).
    __int128 scale = 1;
    for (int i = 0; i < first.decimals; ++i) scale *= 10;
    for (int step = 1; step <= 8; ++step) {
        const __int128 mantissa = first.mantissa + step;
        char text[64];
        std::snprintf(text, sizeof text, "%lld.%0*lld", static_cast<long long>(mantissa / scale),
                      first.decimals, static_cast<long long>(mantissa % scale));
        double number = instant;
        std::from_chars(text, text + std::strlen(text), number);
        if (notBelow(written(number))) return number;
    }
    return instant;
}

}  // namespace kyd::dataset
