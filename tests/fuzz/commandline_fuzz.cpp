// Fuzzing the command-line grammar: the text parsed for its options alone (as at start-up)
// and then with its data files, and the arguments of a program start joined into such a text.
// "/DIR:" changes the current folder; the harness goes back to its own after every input.
//
// Input: the command-line text; its NUL bytes also split it into program arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/shell/CommandLine.h"

namespace {

int startFolder = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyd::fuzz::installQuietMessages();
    kyd::base::setProgramTerminator([](int) {});
    startFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startFolder < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (size_t start = 0;;) {
        const size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const std::string line = kyd::shell::joinArguments(arguments);

    kyd::base::programState() = kyd::base::ProgramState{};
    kyd::shell::subParseCommandline(text, true);
    kyd::shell::subParseCommandline(text, false);
    kyd::base::programState() = kyd::base::ProgramState{};
    kyd::shell::subParseCommandline(line, false);
    kyd::base::clearEndRequest();
    if (::fchdir(startFolder) != 0) std::abort();
    return 0;
}
