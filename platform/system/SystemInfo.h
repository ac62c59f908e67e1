// A description of the running system in words: the operating system and its
// kernel, the processor and the free memory. Each reader has a form that takes
// the file's contents, so that fixed texts can be described as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kyd::platform {

// The kernel as uname reports it.
struct KernelInfo {
    std::string sysname;  // "Linux"
    std::string release;  // "6.8.0-45-generic"
    std::string machine;  // "x86_64"
};

// The running kernel; empty when uname fails.
std::optional<KernelInfo> kernelInfo();

// The distribution's name from the contents of an os-release file: PRETTY_NAME,
// else NAME followed by VERSION (or VERSION_ID), else empty. Quotes and escapes
// are removed, control characters dropped, the result cut to 200 bytes.
std::string osReleaseName(std::string_view osReleaseContents);

// The operating-system line: "Linux kernel <release> (<machine>), <distribution>",
// leaving out what is unknown; "" when neither the kernel nor the distribution
// is known. The line always starts with "Linux kernel".
std::string osVersionText(std::string_view osReleaseContents,
                          const std::optional<KernelInfo>& kernel);

// The same for the running system (/etc/os-release, else /usr/lib/os-release).
std::string osVersionText();

// The processor line from the contents of /proc/cpuinfo and the machine name:
// "<count> x <model> (<machine>)", the count left out for one processor. The
// model comes from "model name", else "Processor", "cpu model", "cpu",
// "Hardware"; without a model the machine name alone; "" when nothing is known.
std::string processorText(std::string_view cpuinfoContents, std::string_view machine);

// The same for the running system.
std::string processorText();

// Memory in bytes. The virtual memory is the physical memory and the swap space
// together.
struct MemoryStatus {
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availableVirtual = 0;
};

// From the contents of /proc/meminfo: MemTotal, MemAvailable (else MemFree +
// Buffers + Cached), SwapTotal, SwapFree. Empty without MemTotal.
std::optional<MemoryStatus> memoryStatusFromMeminfo(std::string_view meminfoContents);

// From the counts of sysinfo(2), each in units of memUnit bytes; free physical
// memory counts the buffers too.
MemoryStatus memoryStatusFromSysinfo(std::uint64_t totalRam, std::uint64_t freeRam,
                                     std::uint64_t bufferRam, std::uint64_t totalSwap,
                                     std::uint64_t freeSwap, std::uint64_t memUnit);

// The running system's memory: /proc/meminfo, else sysinfo; empty when neither works.
std::optional<MemoryStatus> memoryStatus();

// available / total, limited to 0 … 1; 0 when the total is 0.
double availableRatio(std::uint64_t available, std::uint64_t total);

// Reads at most maxBytes of a file; empty when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes = 1 << 20);

}  // namespace kyd::platform
