// The program-wide state instance.
#include "viewer/base/ProgramState.h"

namespace kyd::base {

ProgramState& programState() {
    static ProgramState state;
    return state;
}

const std::string& programName() {
    static const std::string name = "Kyd_View";
    return name;
}

}  // namespace kyd::base
