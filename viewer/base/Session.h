// What kind of session the program runs in.
#pragma once

namespace kyd::base {

// True when nobody can answer a box: no display, or a batch action that ends
// the program. Message boxes then go to standard error with their default answer.
bool isUnattended();
void setUnattended(bool unattended);

}  // namespace kyd::base
