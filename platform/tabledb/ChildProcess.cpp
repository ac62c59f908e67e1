// Child processes for reading jobs that must not take the program down.
#include "platform/tabledb/ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kyd::platform::tabledb {

namespace {

// What the child may map beyond what it inherits from the program.
constexpr rlim_t childMemoryAllowance = rlim_t{2} << 30;

// Limits the child's address space to what it has now plus the allowance. Not under the
// address sanitizer, whose shadow memory needs a huge address space.
void limitMemory() {
#if defined(__SANITIZE_ADDRESS__)
    return;
#else
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    if (pages == 0) return;
    const rlim_t current = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit memory{current + childMemoryAllowance, current + childMemoryAllowance};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
}

}  // namespace

// Bytes gather in buffer_ and go out in one write once 64 KiB has built up, so small values do not
// each cost a system call; the rest goes out in flush.
void ChildWriter::put(const void* data, std::size_t size) {
    buffer_.append(static_cast<const char*>(data), size);
    if (buffer_.size() >= 65536) flush();
}

// Lowest byte first, the order in which ChildProcess::u32 rebuilds the value: 0x01020304 is sent
// as 04 03 02 01.
void ChildWriter::u32(std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    put(b, 4);
}

// The double's bit pattern is sent as two halves, low half first, which ChildProcess::f64 joins in
// the same order, so the value arrives bit for bit, NaN and infinities included.
void ChildWriter::f64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

// A u32 length and then the raw bytes; the reader checks that length against its own maximum
// before it reads the bytes.
void ChildWriter::str(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    put(s.data(), s.size());
}

void ChildWriter::flush() {
    std::size_t done = 0;
    // write may take only part of the buffer, so the loop continues from where the last call
    // stopped until everything is out.
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Exit status 3 marks a failed write, apart from 2 for an exception thrown by the job.
        if (n <= 0) _exit(3);  // the parent stopped reading
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

ChildProcess::ChildProcess(const std::function<int(ChildWriter&)>& job, std::uint64_t maxBytes, int idleSeconds)
    : maxBytes_(maxBytes), idleSeconds_(idleSeconds) {
    int fds[2];
    // O_CLOEXEC keeps both ends of the pipe out of any program that either process starts later.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("cannot start a reading process");
    }
    if (pid_ == 0) {
        ::close(fds[0]);
        ::signal(SIGPIPE, SIG_DFL);
        // The job's own output goes to /dev/null instead of the parent's streams; if /dev/null
        // cannot be opened, the inherited descriptors stay.
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        // The limit is measured after the redirection and before the job, so it covers what the
        // job itself maps.
        limitMemory();
        int status = 1;
        try {
            ChildWriter writer(fds[1]);
            status = job(writer);
            writer.flush();
        } catch (...) {
            status = 2;
        }
        // _exit runs no atexit handlers or static destructors copied from the parent and flushes
        // no inherited stdio buffers.
        _exit(status);
    }
    ::close(fds[1]);
    // The parent keeps only the read end; with its own write end closed, read sees end of file
    // once the child has exited.
    fd_ = fds[0];
}

ChildProcess::~ChildProcess() { stop(); }

// The read end is closed first, then the child is killed and reaped so no zombie remains; pid_ and
// fd_ become -1, so a second call, as from the destructor after finish, does nothing.
void ChildProcess::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

// Serves bytes from buffer_ first and refills it with one read of up to 64 KiB when it is empty.
// received_ counts every byte taken from the pipe, so with maxBytes 100000 the second full read
// (131072 bytes) throws even though only part of it has been consumed.
void ChildProcess::read(void* data, std::size_t size) {
    auto* out = static_cast<unsigned char*>(data);
    while (size > 0) {
        if (bufferStart_ < bufferEnd_) {
            const std::size_t n = std::min(size, bufferEnd_ - bufferStart_);
            std::memcpy(out, buffer_ + bufferStart_, n);
            bufferStart_ += n;
            out += n;
            size -= n;
            continue;
        }
        if (fd_ < 0) throw std::runtime_error("the reading process has ended");
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, idleSeconds_ * 1000);
        if (ready < 0 && errno == EINTR) continue;
        // Zero means nothing arrived within idleSeconds_; after stop, fd_ is -1, so each later
        // call throws at once.
        if (ready <= 0) {
            stop();
            throw std::runtime_error("the reading process does not respond");
        }
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes is end of file: the child ended before sending all that was asked for.
        if (n <= 0) {
            stop();
            throw std::runtime_error("the reading process ended early");
        }
        received_ += static_cast<std::uint64_t>(n);
        if (received_ > maxBytes_) {
            stop();
            throw std::runtime_error("the reading process sent too much data");
        }
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(n);
    }
}

std::uint8_t ChildProcess::u8() {
    std::uint8_t v = 0;
    read(&v, 1);
    return v;
}

std::uint32_t ChildProcess::u32() {
    unsigned char b[4];
    read(b, 4);
    // b[3] is widened before the shift because a byte of 0x80 or more shifted by 24 does not fit
    // in a signed int.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

double ChildProcess::f64() {
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    const std::uint64_t bits = low | (high << 32);
    double v = 0.0;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::string ChildProcess::str(std::uint32_t maxLength) {
    const std::uint32_t n = u32();
    // The length is checked before the string is allocated, so a damaged length cannot make the
    // parent reserve up to 4 GiB.
    if (n > maxLength) {
        stop();
        throw std::runtime_error("the reading process sent a text that is too long");
    }
    std::string s(n, '\0');
    if (n) read(s.data(), n);
    return s;
}

// Polls every 10 ms, idleSeconds_ * 100 times, so about idleSeconds_ seconds in all. Exit status 2
// (exception), 3 (failed write) or death by a signal gives false.
bool ChildProcess::finish() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0) return false;
    int status = 0;
    // The child has sent everything; give it a moment to end, then end it.
    for (int waited = 0; waited < idleSeconds_ * 100; ++waited) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        // Any error other than an interruption ends the waiting; stop then kills and reaps the
        // child.
        if (r < 0 && errno != EINTR) break;
        ::usleep(10000);
    }
    stop();
    return false;
}

}  // namespace kyd::platform::tabledb
