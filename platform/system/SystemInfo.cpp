// Operating system, processor and memory of the running Linux system.
#include "platform/system/SystemInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

namespace kyd::platform {

namespace {

// Upper bound in bytes for every text that tidy returns.
constexpr std::size_t kMaxNameBytes = 200;

std::string_view trim(std::string_view text) {
    // Only space, tab, carriage return and newline are trimmed.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Drops control characters, folds runs of blanks into one and cuts the text.
std::string tidy(std::string_view text) {
    std::string result;
    for (char c : trim(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control bytes, tabs and line breaks among them, become spaces and join the folding
        // below. Bytes from 0x80 up are kept, so UTF-8 passes through.
        if (u < 0x20 || u == 0x7f) c = ' ';
        // A space is kept only after a non-space, which drops leading spaces and folds runs into
        // one.
        if (c == ' ' && (result.empty() || result.back() == ' ')) continue;
        result += c;
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (result.size() > kMaxNameBytes) {
        result.resize(kMaxNameBytes);
        // Do not leave half a UTF-8 character behind.
        std::size_t end = result.size();
        std::size_t start = end;
        while (start > 0 && (static_cast<unsigned char>(result[start - 1]) & 0xC0) == 0x80) --start;
        if (start > 0) {
            const unsigned char lead = static_cast<unsigned char>(result[start - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // The lead byte gives the sequence length; if the cut left fewer bytes, the whole
            // sequence goes. For 199 ASCII bytes followed by a three-byte character, the cut at
            // 200 keeps only the lead at index 199, so the text ends after 199 bytes.
            if (end - (start - 1) < need) result.resize(start - 1);
        }
    }
    return result;
}

// Calls f(key, value) for each line "key<sep>value" of text.
template <typename F>
void forEachLine(std::string_view text, char separator, F&& f) {
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line needs no trailing newline; an empty line has no separator and is skipped.
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // Only the first separator splits, so a value may itself contain the separator character.
        const std::size_t sep = line.find(separator);
        if (sep == std::string_view::npos) continue;
        f(trim(line.substr(0, sep)), trim(line.substr(sep + 1)));
    }
}

// The value of an os-release assignment: shell-style quotes and backslashes removed.
std::string unquote(std::string_view value) {
    std::string result;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A quote opens only outside quotes, and only the same character closes it; the quote
        // characters themselves are dropped.
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
            result += value[++i];
        } else if (quote == 0 && c == '#') {
            break;
        } else {
            result += c;
        }
    }
    return result;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    // A product that would pass the 64-bit maximum stays at the maximum instead of wrapping.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                              : a + b;
}

// The leading decimal number of a meminfo value ("16314600 kB") in bytes.
std::optional<std::uint64_t> meminfoBytes(std::string_view value) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    // Each digit is added with saturating steps, so an overlong digit string gives the maximum
    // instead of wrapping.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = saturatingAdd(saturatingMultiply(number, 10), static_cast<std::uint64_t>(value[i] - '0'));
    // A value that does not start with a digit gives nullopt.
    if (i == 0) return std::nullopt;
    const std::string_view unit = trim(value.substr(i));
    // Only the exact unit "kB" is scaled, by 1024; a value without a unit, such as a page count,
    // is returned as it is.
    return unit == "kB" ? saturatingMultiply(number, 1024) : number;
}

}  // namespace

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string result;
    std::vector<char> buffer(4096);
    // Reads in chunks of up to 4096 bytes until the end of the stream or until maxBytes are held;
    // a longer file is cut at maxBytes without error.
    while (result.size() < maxBytes && in) {
        const std::size_t want = std::min(buffer.size(), maxBytes - result.size());
        in.read(buffer.data(), static_cast<std::streamsize>(want));
        result.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets failbit and eofbit, which is normal here; only badbit, a read error,
    // fails the call.
    if (in.bad()) return std::nullopt;
    return result;
}

std::optional<KernelInfo> kernelInfo() {
    utsname names{};
    if (::uname(&names) != 0) return std::nullopt;
    return KernelInfo{names.sysname, names.release, names.machine};
}

std::string osReleaseName(std::string_view osReleaseContents) {
    std::string pretty, name, version, versionId;
    forEachLine(osReleaseContents, '=', [&](std::string_view key, std::string_view value) {
        // A key given twice keeps its last value. Values are unquoted before tidy, so quotes and
        // trailing comments do not become part of the text.
        if (key == "PRETTY_NAME") pretty = tidy(unquote(value));
        else if (key == "NAME") name = tidy(unquote(value));
        else if (key == "VERSION") version = tidy(unquote(value));
        else if (key == "VERSION_ID") versionId = tidy(unquote(value));
    });
    // PRETTY_NAME wins. Otherwise NAME is joined with VERSION, or with VERSION_ID when VERSION is
    // empty, so NAME=Foo and VERSION_ID=2 give "Foo 2"; without NAME the result is empty.
    if (!pretty.empty()) return pretty;
    if (name.empty()) return {};
    const std::string& v = version.empty() ? versionId : version;
    // tidy runs again so that the joined text also keeps the length cap.
    return tidy(v.empty() ? name : name + " " + v);
}

std::string osVersionText(std::string_view osReleaseContents, const std::optional<KernelInfo>& kernel) {
    const std::string distribution = osReleaseName(osReleaseContents);
    const std::string release = kernel ? tidy(kernel->release) : std::string{};
    const std::string machine = kernel ? tidy(kernel->machine) : std::string{};
    // With nothing known at all the result is empty rather than a bare "Linux kernel".
    if (distribution.empty() && release.empty() && machine.empty()) return {};
    // This program runs on Linux only, so the line names it whatever uname says.
    std::string text = "Linux kernel";
    // Each piece is added only when known; the full form is "Linux kernel <release> (<machine>),
    // <distribution>".
    if (!release.empty()) text += " " + release;
    if (!machine.empty()) text += " (" + machine + ")";
    if (!distribution.empty()) text += ", " + distribution;
    return text;
}

std::string osVersionText() {
    std::optional<std::string> contents = readSmallFile("/etc/os-release", 64 * 1024);
    // /usr/lib/os-release is read only when /etc/os-release cannot be opened or read. If neither
    // is readable, the text is built from uname alone.
    if (!contents) contents = readSmallFile("/usr/lib/os-release", 64 * 1024);
    return osVersionText(contents.value_or(std::string{}), kernelInfo());
}

std::string processorText(std::string_view cpuinfoContents, std::string_view machine) {
    // Model keys in order of preference. Keys match exactly and case-sensitively, so "Processor"
    // here is a different key from the "processor" lines that are counted.
    static constexpr std::string_view kModelKeys[] = {"model name", "Processor", "cpu model", "cpu",
                                                      "Hardware"};
    std::string models[std::size(kModelKeys)];
    std::uint64_t count = 0;
    forEachLine(cpuinfoContents, ':', [&](std::string_view key, std::string_view value) {
        if (key == "processor") ++count;
        for (std::size_t k = 0; k < std::size(kModelKeys); ++k)
            if (key == kModelKeys[k] && models[k].empty()) models[k] = tidy(value);
    });
    std::string model;
    // The first key in preference order that has a value gives the model.
    for (const std::string& m : models)
        if (!m.empty()) {
            model = m;
            break;
        }
    const std::string machineName = tidy(machine);
    // Without a model line only the machine name remains, and that may be empty too.
    if (model.empty()) return machineName;
    // A count prefix appears only for more than one "processor" line, as in "4 x <model>
    // (<machine>)".
    std::string text = count > 1 ? std::to_string(count) + " x " + model : model;
    if (!machineName.empty()) text += " (" + machineName + ")";
    return text;
}

std::string processorText() {
    const std::optional<KernelInfo> kernel = kernelInfo();
    return processorText(readSmallFile("/proc/cpuinfo").value_or(std::string{}),
                         kernel ? kernel->machine : std::string{});
}

std::optional<MemoryStatus> memoryStatusFromMeminfo(std::string_view meminfoContents) {
    std::optional<std::uint64_t> total, available, free, buffers, cached, swapTotal, swapFree;
    forEachLine(meminfoContents, ':', [&](std::string_view key, std::string_view value) {
        // Maps each key of interest to its slot; every other key gets nullptr and is ignored.
        std::optional<std::uint64_t>* target = key == "MemTotal"       ? &total
                                               : key == "MemAvailable" ? &available
                                               : key == "MemFree"      ? &free
                                               : key == "Buffers"      ? &buffers
                                               : key == "Cached"       ? &cached
                                               : key == "SwapTotal"    ? &swapTotal
                                               : key == "SwapFree"     ? &swapFree
                                                                       : nullptr;
        // The first value of a key that parses wins; a later duplicate cannot replace it.
        if (target && !*target) *target = meminfoBytes(value);
    });
    // Without a usable MemTotal nothing is reported from meminfo, and memoryStatus then turns to
    // sysinfo.
    if (!total) return std::nullopt;
    MemoryStatus status;
    status.totalPhysical = *total;
    status.availablePhysical =
        available ? *available
                  : saturatingAdd(saturatingAdd(free.value_or(0), buffers.value_or(0)), cached.value_or(0));
    status.availablePhysical = std::min(status.availablePhysical, status.totalPhysical);
    status.totalVirtual = saturatingAdd(status.totalPhysical, swapTotal.value_or(0));
    // Free swap is capped at total swap, so available virtual memory never exceeds total virtual
    // memory.
    status.availableVirtual = saturatingAdd(status.availablePhysical,
                                            std::min(swapFree.value_or(0), swapTotal.value_or(0)));
    return status;
}

MemoryStatus memoryStatusFromSysinfo(std::uint64_t totalRam, std::uint64_t freeRam,
                                     std::uint64_t bufferRam, std::uint64_t totalSwap,
                                     std::uint64_t freeSwap, std::uint64_t memUnit) {
    // A unit of 0 is read as 1 so that the multiplications below do not turn every size into zero.
    if (memUnit == 0) memUnit = 1;
    MemoryStatus status;
    status.totalPhysical = saturatingMultiply(totalRam, memUnit);
    // Free plus buffer RAM serves as available memory, capped at the total.
    status.availablePhysical =
        std::min(saturatingMultiply(saturatingAdd(freeRam, bufferRam), memUnit), status.totalPhysical);
    const std::uint64_t swap = saturatingMultiply(totalSwap, memUnit);
    status.totalVirtual = saturatingAdd(status.totalPhysical, swap);
    status.availableVirtual =
        saturatingAdd(status.availablePhysical, std::min(saturatingMultiply(freeSwap, memUnit), swap));
    return status;
}

std::optional<MemoryStatus> memoryStatus() {
    if (const std::optional<std::string> meminfo = readSmallFile("/proc/meminfo"))
        if (std::optional<MemoryStatus> status = memoryStatusFromMeminfo(*meminfo)) return status;
    // Reached when /proc/meminfo cannot be read or has no usable MemTotal.
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return std::nullopt;
    return memoryStatusFromSysinfo(info.totalram, info.freeram, info.bufferram, info.totalswap,
                                   info.freeswap, info.mem_unit);
}

double availableRatio(std::uint64_t available, std::uint64_t total) {
    // A zero total gives 0 rather than dividing by zero, and available at or above the total gives
    // 1.
    if (total == 0) return 0.0;
    if (available >= total) return 1.0;
    return static_cast<double>(available) / static_cast<double>(total);
}

}  // namespace kyd::platform
