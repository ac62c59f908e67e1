// File: a path-centred file object. It splits and rebuilds its path, answers
// questions about the file (existence, attributes, size, time), copies,
// moves, renames and deletes it, reads and writes its whole text, walks it
// line by line, reads it as binary input, and offers the file dialogs.
// "\" and "/" both separate path parts; paths are built with "/".
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Object.h"

namespace kyd::vitrum {

class StringX;
class DateTimeX;

// Flags of the file operations.
enum FileOperationFlags : std::int32_t {
    MultiDestFiles = 1,
    ConFirmMouse = 2,
    Silent = 4,
    RenameOnCollision = 8,
    NoConFirMation = 16,
    WantMappingHandle = 32,
    AllowUndo = 64,
    FilesOnly = 128,
    SimpleProgress = 256,
    NoConFirmmMkDir = 512,
};

class File : public com::Object {
public:
    File();
    explicit File(const std::string& path);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The dialogs are provided by the windowing library; without them a
    // dialog counts as cancelled. The function gets (open?, flags, filter,
    // initial folder, preset file) and returns the chosen path.
    using FileDialog = std::function<std::optional<std::string>(
        bool open, std::int32_t flags, const std::string& filter, const std::string& folder,
        const std::string& preset)>;
    static void setFileDialog(FileDialog dialog);

    // --- path parts ---
    std::string Path() const;
    void setPath(const std::string& path);
    std::shared_ptr<StringX> PathAsStringX();
    std::shared_ptr<File> Dir();
    void setDir(const std::string& dir);
    std::string NameWithExt() const;
    void setNameWithExt(const std::string& nameWithExt);
    std::string Name() const;
    void setName(const std::string& name);
    std::string Ext() const;
    void setExt(const std::string& ext);
    // The "File" property (C++ forbids a member named like its class): a new
    // empty File when the path is a folder, else this object.
    std::shared_ptr<File> File_();
    std::shared_ptr<StringX> ShortPath();
    std::shared_ptr<File> Short();
    std::shared_ptr<File> Files(const std::string& Pattern = "*.*");
    std::vector<std::shared_ptr<File>> FileCollection();
    std::shared_ptr<File> MostRecentFile();

    // --- questions ---
    bool Exists() const;
    bool Valid() const;
    std::int32_t Attrib() const;
    void setAttrib(std::int32_t attributes);
    bool isReadOnly() const { return Attrib() & 1; }
    void setIsReadOnly(bool on);
    bool isHidden() const { return Attrib() & 2; }
    void setIsHidden(bool on);
    bool isSystem() const { return Attrib() & 4; }
    void setIsSystem(bool on);
    bool isDir() const { return Attrib() & 16; }
    bool isArchive() const { return Attrib() & 32; }
    void setIsArchive(bool on);
    std::int64_t Size() const;
    std::shared_ptr<DateTimeX> DateTime() const;
    bool isInUse() const;
    bool isOpen() const { return mode_ != 0; }

    // --- file operations (raise ComError 100 for protected folders) ---
    void CopyTo(const std::string& Destination, std::int32_t Flags = NoConFirMation,
                const std::string& ProgressTitle = {});
    std::shared_ptr<File> MoveTo(const std::string& Destination, std::int32_t Flags = NoConFirMation,
                                 const std::string& ProgressTitle = {});
    std::shared_ptr<File> RenameTo(const std::string& NewName, std::int32_t Flags = NoConFirMation,
                                   const std::string& ProgressTitle = {});
    std::shared_ptr<File> Delete(std::int32_t Flags = NoConFirMation, const std::string& ProgressTitle = {});
    void CopyFrom(const std::string& Source, std::int32_t Flags = NoConFirMation,
                  const std::string& ProgressTitle = {});
    void MoveFrom(const std::string& Source, std::int32_t Flags = NoConFirMation,
                  const std::string& ProgressTitle = {});
    void CreateDir();
    void CreateTemp();

    // --- whole-file text ---
    std::string Text();
    void setText(const std::string& text);
    std::string FirstLine();

    // --- line cursor ---
    void OpenTextFile();
    std::shared_ptr<StringX> LineAtCursor(bool MoveToNextLineAfterOperation = false);
    void MoveFirst() { setIndex(0); }
    void MoveNext() { setIndex(Index() + 1); }
    void MoveCursor(std::int32_t Count) { setIndex(Index() + Count); }
    void MoveToEnd();
    std::int32_t Index();
    void setIndex(std::int32_t index);
    // The "EOF" property (EOF is a macro of the C library).
    bool EOF_();
    void AppendLine(const std::string& Line);
    void OpenBinaryInputFile();
    std::int32_t Handle();
    void CloseFile();
    // The open binary input (nullptr unless OpenBinaryInputFile succeeded).
    std::istream* binaryStream();

    // --- dialogs and programs ---
    bool ShowOpenDialog(std::int32_t Flags = 4, const std::string& Filter = {});
    bool ShowSaveAsDialog(std::int32_t Flags = 4, const std::string& Filter = {});
    void ShowAndWait();
    void ZipTo(const std::string& Path);
    void UnZipFrom(const std::string& Path);

private:
    static constexpr std::int32_t kEndMarker = 1000000;
    enum Operation { OpMove = 1, OpCopy = 2, OpDelete = 3, OpRename = 4 };
    void shellOperation(Operation op, const std::string& destination, std::int32_t flags);
    bool showDialog(bool open, std::int32_t flags, const std::string& filter);
    void releaseHandle();
    StringX& currentLine();

    std::shared_ptr<StringX> path_;
    std::int32_t handle_ = -1;
    int mode_ = 0;  // 0 closed, 1 reading, 2 writing
    bool binary_ = false;
    std::int32_t index_ = 0;
    std::int32_t linesProcessed_ = -1;
    std::shared_ptr<StringX> line_;
    std::ifstream in_;
    std::ofstream out_;
};

}  // namespace kyd::vitrum
