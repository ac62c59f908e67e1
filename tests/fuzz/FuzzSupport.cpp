// Memory files, the scratch folder and the quiet message service of the fuzzing harnesses.
#include "FuzzSupport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/messages/MessageService.h"

namespace kyd::fuzz {

namespace {

[[noreturn]] void fatal(const std::string& what) {
    std::perror(what.c_str());
    std::abort();
}

std::filesystem::path makeScratchFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A crash ends the process without its exit handlers: the fuzzing script names a folder
    // of its own (KYD_FUZZ_SCRATCH) and removes what such a run leaves there.
    const char* chosen = std::getenv("KYD_FUZZ_SCRATCH");
    fs::path base = chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::path("/dev/shm");
    if (::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path(ec);
    std::string pattern = (base / "kyd-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fatal("kyd fuzz: cannot make a scratch folder");
    return pattern;
}

// Kept on the heap: it must outlive the static objects, which go before the exit handlers
// registered ahead of them.
const std::filesystem::path* scratch = nullptr;

void removeScratchFolder() {
    std::error_code ec;
    if (scratch != nullptr) std::filesystem::remove_all(*scratch, ec);
}

int newMemoryFile() {
    const int fd = ::memfd_create("kyd-fuzz", 0);
    if (fd < 0) fatal("kyd fuzz: memfd_create");
    return fd;
}

class QuietMessageService : public platform::MessageService {
  public:
    platform::MsgResult show(const platform::MessageRequest& request) override {
        return platform::defaultAnswer(request);
    }
};

}  // namespace

const std::filesystem::path& scratchFolder() {
    if (scratch == nullptr) {
        scratch = new std::filesystem::path(makeScratchFolder());
        std::atexit(removeScratchFolder);
    }
    return *scratch;
}

MemoryFile::MemoryFile(const std::string& name) : fd_(newMemoryFile()) {
    const std::filesystem::path link = scratchFolder() / name;
    std::error_code ec;
    std::filesystem::create_directories(link.parent_path(), ec);
    std::filesystem::remove(link, ec);
    const std::string target = "/proc/self/fd/" + std::to_string(fd_);
    if (::symlink(target.c_str(), link.c_str()) != 0) fatal("kyd fuzz: symlink " + link.string());
    path_ = link.string();
}

MemoryFile::~MemoryFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    ::close(fd_);
}

void MemoryFile::set(std::string_view bytes) {
    const int fresh = newMemoryFile();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fresh, bytes.data() + done, bytes.size() - done);
        if (n <= 0) fatal("kyd fuzz: writing a memory file");
        done += static_cast<size_t>(n);
    }
    // The new file takes the number the link points to; the old one is closed.
    if (::dup2(fresh, fd_) < 0) fatal("kyd fuzz: dup2");
    ::close(fresh);
}

void installQuietMessages() {
    platform::setMessageService(std::make_shared<QuietMessageService>());
}

std::pair<std::string_view, std::string_view> splitAt(std::string_view input,
                                                      std::string_view marker) {
    const size_t at = input.find(marker);
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at), input.substr(at + marker.size())};
}

}  // namespace kyd::fuzz
