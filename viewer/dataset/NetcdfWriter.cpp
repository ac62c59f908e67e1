// Writing the netCDF export through the netCDF C library.
#include "viewer/dataset/NetcdfWriter.h"

#include <fcntl.h>
#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/runtime/Calendar.h"
#include "platform/runtime/DateValue.h"
#include "platform/text/Cp1252.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/NetcdfUnits.h"
#include "viewer/dataset/ReplacementFile.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset {

namespace {

// Values in one chunk of a parameter's variable at most (4 MB of floats).
constexpr std::size_t kChunkValues = std::size_t{1} << 20;
constexpr int kDeflateLevel = 4;
constexpr std::size_t kMaxNameLength = 200;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// 1582-10-15, the first day of the Gregorian calendar, in days on the straight time line.
constexpr double kGregorianReform = -115'858.0;
static_assert(platform::runtime::calendar::daysFromCivil(1582, 10, 15) == -115'858);

// The names of the coordinate variables and dimensions; no parameter takes them.
const char* const kReservedNames[] = {"time", "time_label", "station", "station_id", "segment"};
// The identifier of a location that has none (a map file's segment among
// stations): declared as the identifiers' fill value.
constexpr int kNoLocationId = -1;

// The netCDF library keeps global state without locks: one export at a time.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The non-empty lines of the information text, each without surrounding blanks.
std::vector<std::string> infoLines(const std::string& strInfo) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i <= strInfo.size(); ++i) {
        if (i == strInfo.size() || strInfo[i] == '\r' || strInfo[i] == '\n') {
            if (std::string t = base::trim(line); !t.empty()) lines.push_back(std::move(t));
            line.clear();
        } else {
            line += strInfo[i];
        }
    }
    return lines;
}

// Positions of the last bracketed part of a name (opening and closing
// bracket), when it has one.
std::optional<std::pair<std::size_t, std::size_t>> lastBrackets(const std::string& name) {
    const std::size_t close = name.find_last_of(")]");
    if (close == std::string::npos) return std::nullopt;
    const char closing = name[close];
    const char opening = closing == ')' ? '(' : '[';
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (name[i] == closing) ++depth;
        if (name[i] == opening && --depth == 0) return std::make_pair(i, close);
    }
    return std::nullopt;
}

// Letters, digits and single underscores; the rest of a name becomes an underscore.
std::string safeName(const std::string& text) {
    std::string name;
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') name = "p_" + name;
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    return name;
}

std::string baseName(const std::string& parameter) {
    std::string stem = parameter;
    if (const auto brackets = lastBrackets(parameter))
        stem = parameter.substr(0, brackets->first) + " " + parameter.substr(brackets->second + 1);
    std::string name = safeName(stem);
    if (name.empty()) name = safeName(parameter);
    return name.empty() ? "parameter" : name;
}

// The blocks that are read and written, and the chunks of the parameters'
// variables. A block holds at most the export's block of values: whole time
// steps when one fits, else all locations of some of the parameters, else
// part of the locations. It covers whole chunks of every variable it
// touches, so that the library never reads a chunk back to complete it.
struct Blocking {
    std::size_t par = 1, loc = 1, tim = 1;   // block
    std::size_t chunkLoc = 1, chunkTim = 1;  // chunk
};

Blocking blockingOf(std::size_t nPar, std::size_t nLoc, std::size_t nTim) {
    const std::size_t limit = std::max<std::size_t>(exportBlockValues(), 1);
    Blocking b;
    b.loc = std::clamp<std::size_t>(nLoc, 1, limit);
    b.chunkLoc = std::min(b.loc, kChunkValues);
    b.loc -= b.loc % b.chunkLoc;
    b.par = std::clamp<std::size_t>(limit / b.loc, 1, std::max<std::size_t>(nPar, 1));
    b.tim = std::clamp<std::size_t>(limit / (b.par * b.loc), 1, std::max<std::size_t>(nTim, 1));
    b.chunkTim = std::clamp<std::size_t>(kChunkValues / b.chunkLoc, 1, b.tim);
    b.tim -= b.tim % b.chunkTim;
    return b;
}

// The time coordinate: seconds since the first step, or step numbers.
struct TimeAxis {
    bool dates = false;
    std::string units, calendar;
    std::vector<double> values;
};

std::string twoDigits(std::int64_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(n));
    return text;
}

// "YYYY-MM-DD HH:MM:SS" (with ".mmm" when needed) of a time in milliseconds
// since 1899-12-30 00:00 on the straight time line.
std::string dateText(std::int64_t ms) {
    std::int64_t days = ms / kMillisecondsPerDay;
    std::int64_t rest = ms % kMillisecondsPerDay;
    if (rest < 0) rest += kMillisecondsPerDay, --days;
    const auto civil = platform::runtime::calendar::civilFromDays(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d ", civil.year, civil.month, civil.day);
    std::string result = text;
    const std::int64_t seconds = rest / 1000;
    result += twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
              twoDigits(seconds % 60);
    if (rest % 1000 != 0) {
        std::snprintf(text, sizeof text, ".%03d", static_cast<int>(rest % 1000));
        result += text;
    }
    return result;
}

TimeAxis timeAxisOf(const ExportSelection& data) {
    const std::int32_t nTim = data.nTim();
    TimeAxis axis;
    axis.values.reserve(static_cast<std::size_t>(nTim));
    std::vector<std::int64_t> ms;
    ms.reserve(static_cast<std::size_t>(nTim));
    double earliest = 0.0;
    bool dates = true;
    for (std::int32_t t = 0; t < nTim && dates; ++t) {
        try {
            const double date = data.timeDate(t);
            // Years 100 to 9999 are the date values there are.
            dates = std::isfinite(date) && date > -700'000.0 && date < 3'000'000.0;
            if (!dates) break;
            const double linear = platform::runtime::toLinearDays(date);
            ms.push_back(std::llround(linear * static_cast<double>(kMillisecondsPerDay)));
            earliest = t == 0 ? linear : std::min(earliest, linear);
        } catch (const std::runtime_error&) {
            dates = false;
        }
    }
    if (!dates) {
        // Time steps that are not dates (a run's own counting, say) cannot be
        // placed on a calendar: the coordinate counts the steps, and the texts
        // as shown go beside it in time_label.
        for (std::int32_t t = 0; t < nTim; ++t) axis.values.push_back(t + 1.0);
        return axis;
    }
    axis.dates = true;
    // Whole milliseconds from the first step: an hour is exactly 3600 s, far
    // from 1900 too, where days counted as doubles carry rounding noise.
    const std::int64_t origin = ms.empty() ? 0 : ms.front();
    for (const std::int64_t m : ms) axis.values.push_back(static_cast<double>(m - origin) / 1000.0);
    axis.units = "seconds since " + dateText(origin);
    // The standard calendar counts dates before the reform as Julian ones;
    // the program's dates are Gregorian throughout.
    axis.calendar = !ms.empty() && earliest < kGregorianReform ? "proleptic_gregorian" : "standard";
    return axis;
}

// "2026-12-13T16:08:31Z Kyd_View 1.4": when and by what the file was written.
std::string historyText(const std::string& program) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text) + " " + (program.empty() ? "netCDF export" : program);
}

// The file being written; closed without being finished when it goes
// unclosed. After a failure of the library the file is not closed at all: the
// library's close of a file whose writes failed (a full disk, say) crashes the
// process, so the handle is left open and the file emptied, giving its space
// back before its name is removed.
class NcFile {
  public:
    NcFile(const std::filesystem::path& path, const std::string& shown)
        : path_(path.string()), shown_(shown) {
        // The library's own message for a file it cannot create says little
        // ("HDF error"): the system's reason comes from creating it first.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw std::runtime_error(fileErrorText("Cannot create", shown_, std::strerror(errno)));
        ::close(fd);
        int id = -1;
        run([&] { return nc_create(path_.c_str(), NC_NETCDF4 | NC_CLOBBER, &id); },
            "Cannot create");
        id_ = id;
    }
    ~NcFile() {
        if (id_ < 0) return;
        if (failed_)
            (void)::truncate(path_.c_str(), 0);
        else
            nc_abort(id_);
    }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    int id() const { return id_; }

    // Calls a library function; throws the readable text of a status other
    // than NC_NOERR.
    template <class Call>
    void run(Call call, const char* action = "Cannot write") {
        errno = 0;
        const int status = call();
        if (status == NC_NOERR) return;
        const int error = errno;
        failed_ = true;
        std::string cause = nc_strerror(status);
        // Below a general failure lies the system's reason (a full disk, say).
        if (status < 0 && (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO ||
                           error == EROFS || error == EACCES))
            cause += " (" + std::string(std::strerror(error)) + ")";
        throw std::runtime_error(
            withTargetName(fileErrorText(action, shown_, cause), path_, shown_));
    }

    // Readers take text as UTF-8: names from elsewhere become UTF-8 here.
    void text(int varid, const char* name, const std::string& value) {
        const std::string utf8 = platform::text::textToUtf8(value);
        run([&] { return nc_put_att_text(id_, varid, name, utf8.size(), utf8.data()); });
    }

    void close() {
        run([&] { return nc_close(id_); });
        id_ = -1;
    }

    std::uint64_t bytes() const {
        struct stat info {};
        return ::stat(path_.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }

  private:
    std::string path_, shown_;
    int id_ = -1;
    bool failed_ = false;
};

// A string variable over one dimension.
int defineNames(NcFile& nc, const char* name, int dim, const char* longName) {
    int varid = -1;
    nc.run([&] { return nc_def_var(nc.id(), name, NC_STRING, 1, &dim, &varid); });
    nc.text(varid, "long_name", longName);
    return varid;
}

void putNames(NcFile& nc, int varid, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::vector<std::string> utf8;
    utf8.reserve(names.size());
    for (const std::string& n : names) utf8.push_back(platform::text::textToUtf8(n));
    std::vector<const char*> texts;
    texts.reserve(utf8.size());
    for (const std::string& n : utf8) texts.push_back(n.c_str());
    nc.run([&] { return nc_put_var_string(nc.id(), varid, texts.data()); });
}

float fillValueOf(double missing) {
    if (std::isfinite(missing) && std::fabs(missing) > FLT_MAX)
        return missing < 0 ? -HUGE_VALF : HUGE_VALF;
    return static_cast<float>(missing);
}

void writeFile(NcFile& nc, const std::string& strInfo, const std::string& strSource,
               const ExportSelection& data, const NetcdfLayout& layout, ValueBlocks& source,
               ExportProgress* progress) {
    const auto nPar = static_cast<std::size_t>(data.nPar());
    const auto nLoc = static_cast<std::size_t>(data.nLoc());
    const auto nTim = static_cast<std::size_t>(data.nTim());
    const int ncid = nc.id();
    const TimeAxis axis = timeAxisOf(data);
    const Blocking blocking = blockingOf(nPar, nLoc, nTim);
    // Every value is written: nothing needs filling first.
    int oldFill = 0;
    nc.run([&] { return nc_set_fill(ncid, NC_NOFILL, &oldFill); });

    // Global attributes. No featureType: a time series collection needs the
    // stations' latitude and longitude, which the sources do not have.
    nc.text(NC_GLOBAL, "Conventions", "CF-1.8");
    const std::vector<std::string> lines = infoLines(strInfo);
    if (!lines.empty()) {
        std::string all;
        for (const std::string& line : lines) all += (all.empty() ? "" : "\n") + line;
        nc.text(NC_GLOBAL, "title", lines.front());
        nc.text(NC_GLOBAL, "source", all);
    }
    if (!base::trim(strSource).empty()) nc.text(NC_GLOBAL, "source_files", base::trim(strSource));
    nc.text(NC_GLOBAL, "history", historyText(layout.history));

    // Dimensions and coordinates. The locations' names are the coordinate
    // variable of their dimension: readers index them, so that a location is
    // selected by name (xarray's sel(station="RIVER_1200")).
    const char* locDimName = layout.mapData ? "segment" : "station";
    int timeDim = -1, locDim = -1;
    nc.run([&] { return nc_def_dim(ncid, "time", nTim, &timeDim); });
    nc.run([&] { return nc_def_dim(ncid, locDimName, nLoc, &locDim); });
    int timeVar = -1;
    nc.run([&] { return nc_def_var(ncid, "time", NC_DOUBLE, 1, &timeDim, &timeVar); });
    int timeLabelVar = -1;
    std::string auxiliary;  // the auxiliary coordinates of every parameter
    if (axis.dates) {
        nc.text(timeVar, "standard_name", "time");
        nc.text(timeVar, "long_name", "time");
        nc.text(timeVar, "units", axis.units);
        nc.text(timeVar, "calendar", axis.calendar);
        nc.text(timeVar, "axis", "T");
    } else {
        nc.text(timeVar, "long_name", "time step number");
        timeLabelVar = defineNames(nc, "time_label", timeDim, "time step");
        auxiliary = "time_label";
    }
    const int locNamesVar =
        defineNames(nc, locDimName, locDim, layout.mapData ? "segment name" : "station name");
    int locIdVar = -1;
    const bool ids = !layout.mapData && nLoc > 0 && data.lngIndexFileLoc.count() >= data.nLoc();
    if (ids) {
        nc.run([&] { return nc_def_var(ncid, "station_id", NC_INT, 1, &locDim, &locIdVar); });
        nc.text(locIdVar, "long_name", "station identifier");
        nc.run([&] {
            return nc_put_att_int(ncid, locIdVar, "_FillValue", NC_INT, 1, &kNoLocationId);
        });
        auxiliary += auxiliary.empty() ? "station_id" : " station_id";
    }

    // One variable per parameter, over location and time: the dimensions
    // that are no space or time axis come first, as CF has it.
    const std::vector<std::string> varNames = netcdfVariableNames(data.strPar.items);
    const float fill = fillValueOf(data.dblMisVal);
    std::vector<int> parVars(nPar, -1);
    const int dims[2] = {locDim, timeDim};
    const std::size_t chunks[2] = {blocking.chunkLoc, blocking.chunkTim};
    for (std::size_t p = 0; p < nPar; ++p) {
        int& varid = parVars[p];
        nc.run([&] { return nc_def_var(ncid, varNames[p].c_str(), NC_FLOAT, 2, dims, &varid); });
        nc.run([&] { return nc_def_var_chunking(ncid, varid, NC_CHUNKED, chunks); });
        nc.run([&] { return nc_def_var_deflate(ncid, varid, 1, 1, kDeflateLevel); });
        // Whole chunks are written at once: a cache would only hold them in
        // memory, all of them up to its size for every parameter, until the
        // file is closed. A cache of one byte holds none (the library takes a
        // size of 0 for its default).
        nc.run([&] { return nc_set_var_chunk_cache(ncid, varid, 1, 1, 0.75f); });
        nc.run([&] { return nc_put_att_float(ncid, varid, "_FillValue", NC_FLOAT, 1, &fill); });
        nc.run([&] { return nc_put_att_float(ncid, varid, "missing_value", NC_FLOAT, 1, &fill); });
        nc.text(varid, "long_name", data.strPar.items[p]);
        // Units that tools cannot read are worse than none: the text goes
        // beside them when it is not what units says.
        const std::string original = netcdfUnits(data.strPar.items[p]);
        const std::optional<std::string> units = udunitsUnits(original);
        if (units) nc.text(varid, "units", *units);
        if (!original.empty() && units != original) nc.text(varid, "units_original", original);
        if (!auxiliary.empty()) nc.text(varid, "coordinates", auxiliary);
    }
    nc.run([&] { return nc_enddef(ncid); });

    // The coordinates' values.
    if (nTim > 0) nc.run([&] { return nc_put_var_double(ncid, timeVar, axis.values.data()); });
    if (timeLabelVar >= 0) putNames(nc, timeLabelVar, data.strTim.items);
    putNames(nc, locNamesVar, data.strLoc.items);
    if (ids) {
        const std::int32_t* first = &data.lngIndexFileLoc.items.front();
        nc.run([&] { return nc_put_var_int(ncid, locIdVar, first); });
    }

    // The values, a block at a time, each parameter's part as one slab.
    const std::uint64_t total = static_cast<std::uint64_t>(nPar) * nLoc * nTim;
    if (total == 0) return;
    std::unique_ptr<float[]> block =
        allocateValues(blocking.par * blocking.loc * blocking.tim, "of a block of the export");
    std::unique_ptr<float[]> slab =
        allocateValues(blocking.loc * blocking.tim, "of a slab of the export");
    std::uint64_t done = 0;
    for (std::size_t t0 = 0; t0 < nTim; t0 += blocking.tim) {
        const std::size_t nt = std::min(blocking.tim, nTim - t0);
        for (std::size_t l0 = 0; l0 < nLoc; l0 += blocking.loc) {
            const std::size_t nl = std::min(blocking.loc, nLoc - l0);
            for (std::size_t p0 = 0; p0 < nPar; p0 += blocking.par) {
                const std::size_t np = std::min(blocking.par, nPar - p0);
                source.read({static_cast<std::int32_t>(p0), static_cast<std::int32_t>(np)},
                            {static_cast<std::int32_t>(l0), static_cast<std::int32_t>(nl)},
                            {static_cast<std::int32_t>(t0), static_cast<std::int32_t>(nt)},
                            block.get());
                // The block runs time, location, parameter (fastest); a slab
                // location, time.
                for (std::size_t p = 0; p < np; ++p) {
                    const float* in = block.get() + p;
                    float* slabValues = slab.get();
                    for (std::size_t t = 0; t < nt; ++t)
                        for (std::size_t l = 0; l < nl; ++l, in += np) slabValues[l * nt + t] = *in;
                    const std::size_t start[2] = {l0, t0};
                    const std::size_t count[2] = {nl, nt};
                    nc.run([&] {
                        return nc_put_vara_float(ncid, parVars[p0 + p], start, count, slab.get());
                    });
                }
                done += static_cast<std::uint64_t>(np) * nl * nt;
                if (progress && !progress->update(done, total, nc.bytes())) throw ExportCancelled();
            }
        }
    }
}

}  // namespace

std::string netcdfUnits(const std::string& parameter) {
    const auto brackets = lastBrackets(parameter);
    if (!brackets) return {};
    return base::trim(parameter.substr(brackets->first + 1, brackets->second - brackets->first - 1));
}

std::vector<std::string> netcdfVariableNames(const std::vector<std::string>& parameters) {
    std::set<std::string> taken(std::begin(kReservedNames), std::end(kReservedNames));
    std::vector<std::string> result;
    result.reserve(parameters.size());
    for (const std::string& parameter : parameters) {
        const std::string base = baseName(parameter);
        std::string name = base;
        for (int k = 2; taken.count(name) > 0; ++k) name = base + "_" + std::to_string(k);
        taken.insert(name);
        result.push_back(std::move(name));
    }
    return result;
}

void writeNetcdfFile(const std::string& file, const std::string& strInfo,
                     const std::string& strSource, const ExportSelection& data,
                     const NetcdfLayout& layout) {
    if (const StreamedValues* streamed = StreamedValues::of(data.sngValue))
        return writeNetcdfFile(file, strInfo, strSource, data, layout, streamed->source(),
                               streamed->progress());
    data.checkShape();
    ArrayBlocks source(data.sngValue);
    writeNetcdfFile(file, strInfo, strSource, data, layout, source, nullptr);
}

void writeNetcdfFile(const std::string& file, const std::string& strInfo,
                     const std::string& strSource, const ExportSelection& data,
                     const NetcdfLayout& layout, ValueBlocks& source, ExportProgress* progress) {
    data.checkShape(source);
    const std::lock_guard lock(libraryMutex());
    ReplacementFile target(file);
    NcFile nc(target.path(), target.target().string());
    writeFile(nc, strInfo, strSource, data, layout, source, progress);
    nc.close();
    target.commit();
}

}  // namespace kyd::dataset
