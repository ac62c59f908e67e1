// The dataset access object of the program.
#include "viewer/shell/KydInstance.h"

namespace kyd::shell {

kyd::dataset::clsKyd& kydInstance() {
    static kyd::dataset::clsKyd instance;
    return instance;
}

}  // namespace kyd::shell
