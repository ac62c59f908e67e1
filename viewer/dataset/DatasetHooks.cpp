// The process-wide hooks of the dataset layer.
#include "viewer/dataset/DatasetHooks.h"

namespace kyd::dataset {

DatasetHooks& datasetHooks() {
    static DatasetHooks hooks;
    return hooks;
}

}  // namespace kyd::dataset
