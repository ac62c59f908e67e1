// The program-wide state instance.
#include "viewer/shell/ProgramState.h"

namespace kyd::shell {

ProgramState& programState() {
    static ProgramState state;
    return state;
}

const std::string& programName() {
    static const std::string name = "Kyd_View";
    return name;
}

}  // namespace kyd::shell
