// The open files of the library, each under a small positive handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/zevozuv/PltFile.h"

namespace zevozuv {

class HandleTable {
  public:
    // Stores a file and returns its handle; error 11 when no handle is free.
    int32_t add(std::unique_ptr<PltFile> file);

    // The file of a handle; error 22 for a NULL pointer or a handle that is not open.
    PltFile& get(const int32_t* handle) const;

    void remove(const int32_t* handle);

    // True when some handle writes the file at `path`.
    bool isOpenForWriting(const std::string& path) const;

  private:
    std::vector<std::unique_ptr<PltFile>> files_;  // handle h at h - 1
};

}  // namespace zevozuv
