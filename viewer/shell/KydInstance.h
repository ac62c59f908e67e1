// The program's one dataset access object, created on first use.
#pragma once

#include "viewer/dataset/clsKyd.h"

namespace kyd::shell {

kyd::dataset::clsKyd& kydInstance();

}  // namespace kyd::shell
