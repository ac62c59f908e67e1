// Runs a reading job in a child process and reads what it writes through a pipe. Used for a
// library that may crash or loop forever on a damaged file: the program only sees a failure.
// The child's standard output and error go to /dev/null and its memory is limited. The parent
// stops reading (and kills the child) when nothing arrives for a while or more than a given
// number of bytes arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace kyd::platform::tabledb {

// Buffered writing to a file descriptor, for the child's side.
class ChildWriter {
public:
    explicit ChildWriter(int fd) : fd_(fd) {}
    ~ChildWriter() { flush(); }
    void u8(std::uint8_t v) { put(&v, 1); }
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f64(double v);
    void str(const std::string& s);
    void flush();

private:
    void put(const void* data, std::size_t size);
    int fd_;
    std::string buffer_;
};

class ChildProcess {
public:
    // Starts `job` in a child process; it writes to the given writer and its return value is
    // the child's exit status. Throws std::runtime_error when no child can be started.
    ChildProcess(const std::function<int(ChildWriter&)>& job, std::uint64_t maxBytes, int idleSeconds);
    ~ChildProcess();  // kills a child that is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reading; each throws std::runtime_error when the child stops early, stalls or sends too much.
    std::uint8_t u8();
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    double f64();
    std::string str(std::uint32_t maxLength);
    // Waits for the child's end; true when it ended normally with status 0.
    bool finish();

private:
    void read(void* data, std::size_t size);
    void stop();

    pid_t pid_ = -1;
    int fd_ = -1;
    std::uint64_t maxBytes_;
    std::uint64_t received_ = 0;
    int idleSeconds_;
    unsigned char buffer_[65536];
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
};

}  // namespace kyd::platform::tabledb
