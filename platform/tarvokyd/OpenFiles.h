// The files the reader library keeps open between calls. A client reads a file through a
// sequence of calls that each name it again (dimensions, times, locations, parameters, then
// the values parameter by parameter); opening it and reading its header every time would be
// most of the work of the small calls. A file stays open while it is the same file as when it
// was opened: the same name, device and inode, size, time of change and time of status change.
// A file that was replaced, rewritten, grown, cut, removed or had its permissions changed is
// opened anew, so every call still sees the file as it is now.
#pragma once

#include <memory>
#include <string>

namespace zevozuv {
class PltFile;
}

namespace tarvokyd {

// The file at `path`, open for reading: the one kept from an earlier call while the file is
// unchanged, else newly opened (and kept). Throws zevozuv::PltError as PltFile::open does.
std::shared_ptr<const zevozuv::PltFile> openFile(const std::string& path);

}  // namespace tarvokyd
