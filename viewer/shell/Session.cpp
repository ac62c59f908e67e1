// Session kind flag.
#include "viewer/shell/Session.h"

namespace kyd::shell {

namespace {
bool g_unattended = false;
}

bool isUnattended() { return g_unattended; }
void setUnattended(bool unattended) { g_unattended = unattended; }

}  // namespace kyd::shell
