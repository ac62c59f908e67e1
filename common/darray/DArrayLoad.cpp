// DArray: filling the storage by one binary read from a file.
#include <fstream>

#include "common/darray/DArray.h"
#include "common/files/File.h"
#include "platform/com/ComError.h"
#include "platform/text/Cp1252.h"

namespace kyd::vitrum {

namespace {

// Reads up to `size` bytes; a short file leaves the rest as it was.
void readBytes(std::istream& in, std::byte* data, std::size_t size) {
    in.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

void DArray::Load(const Variant& source) {
    std::shared_ptr<File> file = source.objectCast<File>();
    const bool ownFile = !file;
    if (ownFile) {
        file = std::make_shared<File>();
        file->setPath(source.toString());
        file->OpenBinaryInputFile();
    }
    std::istream* in = file->binaryStream();
    if (in && *in) {
        switch (typeNumber_) {
            case daInteger:
            case daLong:
            case daSingle:
            case daDouble:
            case daByte:
                readBytes(*in, bytes_.data(), bytes_.size());
                break;
            case daString:
                if (maxStringLength_ > 0) {
                    readBytes(*in, bytes_.data(), bytes_.size());
                } else {
                    // The file's own string-array form: per element a 16-bit
                    // length and that many code-page characters.
                    for (auto& s : strings_) {
                        unsigned char length[2];
                        if (!in->read(reinterpret_cast<char*>(length), 2)) break;
                        std::string raw(static_cast<std::size_t>(length[0] | (length[1] << 8)), '\0');
                        in->read(raw.data(), static_cast<std::streamsize>(raw.size()));
                        raw.resize(static_cast<std::size_t>(in->gcount()));
                        s = platform::text::cp1252ToUtf8(raw);
                        if (!*in) break;
                    }
                }
                break;
            default:
                break;  // other element types read nothing
        }
    }
    if (ownFile) file->CloseFile();
}

}  // namespace kyd::vitrum
