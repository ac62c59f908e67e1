// The installed commands.
#include "viewer/shell/Dispatch.h"

namespace kyd::shell {

ShellDispatch& shellDispatch() {
    static ShellDispatch dispatch;
    return dispatch;
}

}  // namespace kyd::shell
