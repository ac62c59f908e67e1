// What the program installs into the dataset layer: the help file its
// message boxes refer to.
#pragma once

#include <functional>
#include <string>

namespace kyd::dataset {

struct DatasetHooks {
    // The program's help file; empty when not set.
    std::function<std::string()> helpFile;
};

// The process-wide hooks; the shell sets them at start-up.
DatasetHooks& datasetHooks();

}  // namespace kyd::dataset
