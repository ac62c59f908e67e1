// Tests of the system description: os-release, cpuinfo and meminfo contents,
// and the live readers on this machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include "platform/system/SystemInfo.h"

using namespace kyd::platform;
using std::string;

// Each case pairs os-release contents with the expected name. PRETTY_NAME wins over NAME;
// otherwise NAME is joined to VERSION_ID or VERSION by a space. Single or double quotes and a CR
// before the newline are dropped, an escaped quote keeps its quote, text after the closing quote
// is ignored, and tabs, control bytes and runs of blanks shrink to one space.
TEST(SystemInfo, OsReleaseNamePrefersPrettyNameAndUnquotes) {
    struct Case {
        const char* contents;
        const char* expected;
    };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora 40"},
        {"NAME='Alpine Linux'\r\nVERSION=\"3.20\"\r\n", "Alpine Linux 3.20"},
        {"NAME=\"Arch Linux\"\n", "Arch Linux"},
        {"# comment\nPRETTY_NAME=\"Say \\\"hi\\\"\" # trailing\n", "Say \"hi\""},
        {"PRETTY_NAME=\"A\tB\x01\x7f  C\"\n", "A B C"},
        {"VERSION=1\nID=x\n", ""},  // no name at all
        {"garbage without equals\n\n=\n", ""},
        {"", ""},
    };
    // Streaming the contents into the failure message shows which case failed.
    for (const Case& c : cases) EXPECT_EQ(osReleaseName(c.contents), c.expected) << c.contents;
}

TEST(SystemInfo, OsReleaseNameIsCutOnACharacterBoundary) {
    // 199 ASCII bytes and then a two-byte character: cutting at 200 would split it.
    const string name = string(199, 'a') + "\xc3\xa9" + string(5000, 'b');
    // The limit is 200 bytes. The two-byte character would end at byte 201, so it is dropped whole
    // and only the 199 'a' remain, and none of the 'b' after it appear.
    const string result = osReleaseName("PRETTY_NAME=\"" + name + "\"\n");
    EXPECT_EQ(result, string(199, 'a'));
    // A value with no closing quote and no newline is still taken, and it is cut to exactly 200
    // bytes.
    const string unterminated = osReleaseName("PRETTY_NAME=\"" + string(100000, 'x'));
    EXPECT_EQ(unterminated.size(), 200u);
}

TEST(SystemInfo, OsVersionTextLeavesOutWhatIsUnknown) {
    // The three fields are the kernel name, release and machine, in the order the expected text
    // uses them.
    const KernelInfo kernel{"Linux", "6.8.0-45-generic", "x86_64"};
    const string release = "PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\n";
    EXPECT_EQ(osVersionText(release, kernel), "Linux kernel 6.8.0-45-generic (x86_64), Ubuntu 24.04.1 LTS");
    EXPECT_EQ(osVersionText("", kernel), "Linux kernel 6.8.0-45-generic (x86_64)");
    // Without kernel information the release and machine are left out, but the words Linux kernel
    // stay because the os-release name is known.
    EXPECT_EQ(osVersionText(release, std::nullopt), "Linux kernel, Ubuntu 24.04.1 LTS");
    // A kernel with an empty release and machine, and no os-release name, gives an empty text
    // rather than a bare prefix.
    EXPECT_EQ(osVersionText("", KernelInfo{"Linux", "", ""}), "");
    EXPECT_EQ(osVersionText("", std::nullopt), "");
}

TEST(SystemInfo, ProcessorTextFromCpuinfo) {
    const string x86 =
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R)  CPU @ 2.20GHz\n\n"
        "processor\t: 1\nmodel name\t: Intel(R) Xeon(R)  CPU @ 2.20GHz\n";
    // Both processors have the same model name, so it is counted once as 2 x. Its double space
    // shrinks to one, and the machine name follows in parentheses.
    EXPECT_EQ(processorText(x86, "x86_64"), "2 x Intel(R) Xeon(R) CPU @ 2.20GHz (x86_64)");
    // Older ARM kernels: "Processor" names the model, "processor" numbers the cores.
    const string arm = "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nHardware\t: BCM2835\n";
    // The capitalised Processor line supplies the model, and with a single numbered core no count
    // is shown.
    EXPECT_EQ(processorText(arm, "armv7l"), "ARMv7 Processor rev 4 (v7l) (armv7l)");
    // With no model line the Hardware value is used, and an empty machine name adds no
    // parentheses.
    EXPECT_EQ(processorText("processor : 0\nHardware : Some board\n", ""), "Some board");
    // With neither a model nor Hardware, only the machine name remains.
    EXPECT_EQ(processorText("processor\t: 0\nBogoMIPS\t: 50.00\n", "aarch64"), "aarch64");
    EXPECT_EQ(processorText("", ""), "");
    // NUL bytes, a bare colon and an invalid byte give nothing usable, so the result is empty.
    EXPECT_EQ(processorText(string("\0\0\0:\xff", 5), ""), "");
}

TEST(SystemInfo, MemoryFromMeminfo) {
    const auto status = memoryStatusFromMeminfo(
        "MemTotal:       16000000 kB\nMemFree:  1000000 kB\nMemAvailable:    8000000 kB\n"
        "Buffers: 10 kB\nCached: 20 kB\nSwapTotal:       4000000 kB\nSwapFree:        2000000 kB\n");
    ASSERT_TRUE(status);
    // Sizes in kB are multiplied by 1024 to give bytes.
    EXPECT_EQ(status->totalPhysical, 16000000ull * 1024);
    EXPECT_EQ(status->availablePhysical, 8000000ull * 1024);
    // Virtual memory adds swap to physical memory: 16000000 + 4000000 kB in total, and 8000000 +
    // 2000000 kB available.
    EXPECT_EQ(status->totalVirtual, 20000000ull * 1024);
    EXPECT_EQ(status->availableVirtual, 10000000ull * 1024);

    // Old kernels without MemAvailable: free + buffers + cached; no swap lines.
    const auto old = memoryStatusFromMeminfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n");
    ASSERT_TRUE(old);
    // Without MemAvailable the available figure is 100 + 20 + 300 = 420 kB, and with no swap lines
    // virtual equals physical.
    EXPECT_EQ(old->availablePhysical, 420u * 1024);
    EXPECT_EQ(old->totalVirtual, 1000u * 1024);
    EXPECT_EQ(old->availableVirtual, 420u * 1024);

    // A missing or non-numeric MemTotal, or empty contents, gives no status at all.
    EXPECT_FALSE(memoryStatusFromMeminfo("MemFree: 100 kB\n"));
    EXPECT_FALSE(memoryStatusFromMeminfo("MemTotal: lots\n"));
    EXPECT_FALSE(memoryStatusFromMeminfo(""));
}

TEST(SystemInfo, HostileMeminfoSaturatesAndStaysWithinTotals) {
    const auto status = memoryStatusFromMeminfo(
        "MemTotal: 99999999999999999999999999 kB\nMemAvailable: 99999999999999999999999999999 kB\n"
        "SwapTotal: 5 kB\nSwapFree: 999 kB\n");
    ASSERT_TRUE(status);
    const auto max = std::numeric_limits<std::uint64_t>::max();
    // A count too large for 64 bits saturates at the largest value instead of wrapping, and adding
    // swap to it stays there.
    EXPECT_EQ(status->totalPhysical, max);
    EXPECT_EQ(status->totalVirtual, max);
    // Available amounts are limited to their totals even when the file claims more, as SwapFree
    // 999 against SwapTotal 5 does here.
    EXPECT_LE(status->availablePhysical, status->totalPhysical);
    EXPECT_LE(status->availableVirtual, status->totalVirtual);

    // MemAvailable of 500 kB against a total of 100 kB is clamped down to 100 kB.
    const auto moreAvailable = memoryStatusFromMeminfo("MemTotal: 100 kB\nMemAvailable: 500 kB\n");
    ASSERT_TRUE(moreAvailable);
    EXPECT_EQ(moreAvailable->availablePhysical, 100u * 1024);
}

TEST(SystemInfo, MemoryFromSysinfoCounts) {
    // The expected numbers follow from 200 + 50 = 250 available, 1000 + 400 = 1400 total virtual
    // and 250 + 100 = 350 available virtual, each times the unit of 4096.
    const MemoryStatus s = memoryStatusFromSysinfo(1000, 200, 50, 400, 100, 4096);
    EXPECT_EQ(s.totalPhysical, 1000u * 4096);
    EXPECT_EQ(s.availablePhysical, 250u * 4096);
    EXPECT_EQ(s.totalVirtual, 1400u * 4096);
    EXPECT_EQ(s.availableVirtual, 350u * 4096);
    // A unit of 0 is taken as 1, so the total of 10 comes back unchanged rather than as 0.
    const MemoryStatus unitZero = memoryStatusFromSysinfo(10, 5, 0, 0, 0, 0);
    EXPECT_EQ(unitZero.totalPhysical, 10u);
}

TEST(SystemInfo, AvailableRatioIsLimitedAndSafeForZeroTotal) {
    // 452 of 1000 gives 0.452. A zero total gives 0 instead of dividing by zero, and more
    // available than total is capped at 1.
    EXPECT_DOUBLE_EQ(availableRatio(452, 1000), 0.452);
    EXPECT_DOUBLE_EQ(availableRatio(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(availableRatio(5, 0), 0.0);
    EXPECT_DOUBLE_EQ(availableRatio(2000, 1000), 1.0);
}

TEST(SystemInfo, ReadSmallFileStopsAtTheLimit) {
    // The process id keeps this name apart from the names used by other test runs at the same
    // time.
    const auto path = std::filesystem::temp_directory_path() /
                      ("kyd_sysinfo_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path, std::ios::binary) << string(10000, 'z');
    const auto text = readSmallFile(path.string(), 4097);
    // The file is removed before the assertions, so a failing check does not leave it behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(text);
    // A 10000-byte file read with a limit of 4097 gives exactly 4097 bytes.
    EXPECT_EQ(text->size(), 4097u);
    // A path that does not exist gives no value rather than an empty string.
    EXPECT_FALSE(readSmallFile((path.parent_path() / "kyd_missing_file_xyz").string()));
}

// This test reads the real machine and so expects a Linux kernel.
TEST(SystemInfo, DescribesThisMachine) {
    const auto kernel = kernelInfo();
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->sysname, "Linux");
    // rfind at position 0 only checks for a prefix: the live text must begin with the kernel's own
    // release.
    EXPECT_EQ(osVersionText().rfind("Linux kernel " + kernel->release, 0), 0u) << osVersionText();
    EXPECT_FALSE(processorText().empty());
    const auto memory = memoryStatus();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalPhysical, 0u);
    EXPECT_LE(memory->availablePhysical, memory->totalPhysical);
    // Total virtual memory adds swap to physical memory, so it is expected to be at least the
    // physical total.
    EXPECT_GE(memory->totalVirtual, memory->totalPhysical);
    EXPECT_LE(memory->availableVirtual, memory->totalVirtual);
}
