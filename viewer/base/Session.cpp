// Session kind flag.
#include "viewer/base/Session.h"

namespace kyd::base {

namespace {
bool g_unattended = false;
}

bool isUnattended() { return g_unattended; }
void setUnattended(bool unattended) { g_unattended = unattended; }

}  // namespace kyd::base
