// Storage: an empty class that only exists as a type (the object a data
// array holds in its Storage property).
#pragma once

#include "platform/com/Object.h"

namespace kyd::vitrum {

class Storage : public com::Object {};

}  // namespace kyd::vitrum
