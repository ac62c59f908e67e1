// The file object: path parts, questions, whole-file text, line cursor,
// binary input and the dialogs and helper programs.
#include "common/files/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include "common/files/FileOperations.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/StringX.h"
#include "common/strings/TextCodec.h"
#include "common/system/ProcessRunner.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DateValue.h"
#include "platform/system/ProgramPaths.h"
#include "platform/text/Cp1252.h"

namespace fs = std::filesystem;

namespace kyd::vitrum {

namespace {

// The dialog function sits in a function-local static, built on first use. setFileDialog replaces
// it and showDialog reads it. While it is empty, every dialog counts as cancelled.
File::FileDialog& dialogSlot() {
    static File::FileDialog dialog;
    return dialog;
}

// File numbers 1..255 first, then from 256 on, as the classic run time hands them out.
std::mutex handleMutex;
// These are the numbers handed out by Handle and not yet released. handleMutex guards the set
// because every File object in the process shares it.
std::set<std::int32_t> handlesInUse;

// Both "\\" and "/" end a folder part. npos means the path has no folder part at all.
std::size_t lastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The separator a rebuilt path uses: the one the path already has, else "/".
char separatorOf(const std::string& path) {
    const auto at = lastSeparator(path);
    // For example, "a\\b\\c.txt" gives '\\', while "c.txt" has no separator and gives '/'.
    return at == std::string::npos ? '/' : path[at];
}

// An empty folder yields the bare name, so a relative name never gains a leading separator. For
// example, ("", "x.txt", '/') gives "x.txt" and ("/tmp", "x.txt", '/') gives "/tmp/x.txt".
std::string joinPath(const std::string& dir, const std::string& name, char separator) {
    if (dir.empty()) return name;
    return dir + separator + name;
}

// Text as stored: the code page when every character has a place in it (what
// files written on Windows hold), else UTF-8 so that nothing is lost.
std::string encodeText(const std::string& text) {
    const std::string ansi = platform::text::utf8ToCp1252(text);
    // This is a round trip: the text is converted to the code page and back. Any character without
    // a place in the code page comes back changed, and then the UTF-8 text is stored unchanged.
    if (platform::text::cp1252ToUtf8(ansi) == text) return ansi;
    return text;
}

}  // namespace

void File::setFileDialog(FileDialog dialog) { dialogSlot() = std::move(dialog); }

// path_ is shared so that PathAsStringX hands out the very object this File reads and writes its
// path through.
File::File() : path_(std::make_shared<StringX>()) {}

File::File(const std::string& path) : File() { setPath(path); }

// CloseFile writes out a line still pending in write mode before the streams close. Only after
// that is the handle number given back for reuse.
File::~File() {
    try {
        CloseFile();
    } catch (...) {
        // Releasing the object never disturbs an error being reported.
    }
    releaseHandle();
}

// --- path parts ---

std::string File::Path() const { return path_->Value(); }

// Trimming happens on every change, including the paths rebuilt by the part setters below.
void File::setPath(const std::string& path) { path_->setValue(std::string(text::trim(path))); }

std::shared_ptr<StringX> File::PathAsStringX() { return path_; }

std::shared_ptr<File> File::Dir() {
    const std::string p = Path();
    const auto at = lastSeparator(p);
    // For example, "/tmp/a.txt" gives a File for "/tmp", and a bare "a.txt" gives a File with an
    // empty path.
    return std::make_shared<File>(at == std::string::npos ? std::string() : p.substr(0, at));
}

void File::setDir(const std::string& dir) {
    const std::string p = Path();
    std::string d(text::trim(dir));
    // With a new folder, the appended "/" becomes the last separator, so the rebuilt path joins
    // with '/'. For example, setDir("C:\\x") on "a.txt" gives "C:\\x/a.txt". With an empty folder
    // the separator of the old path is looked up, but joinPath then returns only the name.
    setPath(joinPath(d, NameWithExt(), separatorOf(d.empty() ? p : d + "/")));
}

std::string File::NameWithExt() const {
    const std::string p = Path();
    const auto at = lastSeparator(p);
    // Everything after the last separator is returned; a path without a separator is all name.
    return at == std::string::npos ? p : p.substr(at + 1);
}

void File::setNameWithExt(const std::string& nameWithExt) {
    const std::string p = Path();
    // Dir() still reads the old path, so only the last part changes, and the old path's separator
    // is reused.
    setPath(joinPath(Dir()->Path(), std::string(text::trim(nameWithExt)), separatorOf(p)));
}

std::string File::Name() const {
    const std::string n = NameWithExt();
    const auto dot = n.rfind('.');
    // The last dot splits the name: "a.tar.gz" gives Name "a.tar" and Ext "gz". ".bashrc" gives an
    // empty Name and Ext "bashrc".
    return dot == std::string::npos ? n : n.substr(0, dot);
}

void File::setName(const std::string& name) {
    const std::string p = Path();
    const std::string ext = Ext();
    std::string file(text::trim(name));
    // The dot is added only when there was an extension, so a name without one gains no trailing
    // dot.
    if (!ext.empty()) file += "." + ext;
    setPath(joinPath(Dir()->Path(), file, separatorOf(p)));
}

std::string File::Ext() const {
    const std::string n = NameWithExt();
    const auto dot = n.rfind('.');
    return dot == std::string::npos ? std::string() : n.substr(dot + 1);
}

void File::setExt(const std::string& ext) {
    const std::string p = Path();
    // Name() has already dropped the old extension. For example, setExt("csv") on "/d/a.txt" gives
    // "/d/a.csv".
    setPath(joinPath(Dir()->Path(), Name() + "." + ext, separatorOf(p)));
}

std::shared_ptr<File> File::File_() {
    // The test is for exactly 16, the folder bit alone. A folder that also carries bit 1 or 2
    // (read-only or hidden) falls through and returns this object.
    if (Attrib() == 16) return std::make_shared<File>();
    // This aliasing pointer shares ownership with the shared_ptr that already owns this File.
    // shared_from_this throws std::bad_weak_ptr if no shared_ptr owns it.
    return std::shared_ptr<File>(shared_from_this(), this);
}

std::shared_ptr<StringX> File::ShortPath() {
    // There are no short names here: the short form is the path itself.
    auto s = std::make_shared<StringX>();
    // Paths of up to 260 characters come back unchanged; longer ones are cut.
    s->setValue(Path().substr(0, 260));
    return s;
}

std::shared_ptr<File> File::Short() { return std::make_shared<File>(ShortPath()->Value()); }

std::shared_ptr<File> File::Files(const std::string& Pattern) {
    return std::make_shared<File>(joinPath(Path(), Pattern, separatorOf(Path() + "/")));
}

std::vector<std::shared_ptr<File>> File::FileCollection() {
    std::vector<std::shared_ptr<File>> out;
    const std::string dir = Dir()->Path();
    const char sep = separatorOf(Path());
    for (const auto& name : matchingEntries(Path()))
        out.push_back(std::make_shared<File>(joinPath(dir, name, sep)));
    return out;
}

std::shared_ptr<File> File::MostRecentFile() {
    std::shared_ptr<File> best;
    fs::file_time_type bestTime{};
    for (auto& f : FileCollection()) {
        std::error_code ec;
        const auto t = fs::last_write_time(f->Path(), ec);
        // Entries whose time cannot be read are skipped. Because the comparison is strict, the
        // first entry seen wins a tie.
        if (ec) continue;
        if (!best || t > bestTime) {
            best = f;
            bestTime = t;
        }
    }
    // When nothing matches, an empty File is returned rather than nullptr.
    return best ? best : std::make_shared<File>();
}

// --- questions ---

bool File::Exists() const {
    const std::string p = Path();
    // A path ending in a separator has an empty name, so it counts as missing even when the folder
    // exists.
    if (p.empty() || NameWithExt().empty()) return false;
    std::error_code ec;
    return fs::exists(fs::path(nativePath(p)), ec);
}

bool File::Valid() const {
    auto ok = [](const std::string& s) {
        for (unsigned char c : s) {
            // Only letters, digits, blank, underscore, hyphen, both separators, colon and dot
            // pass. Any other byte makes the path invalid.
            const bool good = std::isalnum(c) || c == ' ' || c == '_' || c == '-' || c == '\\' ||
                              c == '/' || c == ':' || c == '.';
            if (!good) return false;
        }
        return true;
    };
    return ok(Path()) && ok(Name()) && ok(Ext());
}

// The bits are built by fileAttributes: 1 read-only, 2 hidden, 4 system, 16 folder, 32 archive.
// The result is 0 for an empty path or when stat fails.
std::int32_t File::Attrib() const { return fileAttributes(Path()); }

// setFileAttributes acts on bit 1 only, turning it into the owner-write permission.
void File::setAttrib(std::int32_t attributes) { setFileAttributes(Path(), attributes); }
// Attrib is read fresh each time, so the other bits pass through unchanged.
void File::setIsReadOnly(bool on) { setAttrib(on ? Attrib() | 1 : Attrib() & ~1); }
void File::setIsHidden(bool on) { setAttrib(on ? Attrib() | 2 : Attrib() & ~2); }
void File::setIsSystem(bool on) { setAttrib(on ? Attrib() | 4 : Attrib() & ~4); }
void File::setIsArchive(bool on) { setAttrib(on ? Attrib() | 32 : Attrib() & ~32); }

std::int64_t File::Size() const {
    std::error_code ec;
    const auto size = fs::file_size(nativePath(Path()), ec);
    // A missing or unreadable file reads as size 0, the same as an empty file.
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::shared_ptr<DateTimeX> File::DateTime() const {
    auto dt = std::make_shared<DateTimeX>();
    std::error_code ec;
    const auto t = fs::last_write_time(nativePath(Path()), ec);
    // On error or with an empty path, the DateTimeX is returned as freshly constructed.
    if (ec || Path().empty()) return dt;
    const auto sys = std::chrono::file_clock::to_sys(t);
    const std::time_t secs = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    std::tm local{};
    localtime_r(&secs, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1 before building the
    // serial counted from 1899-12-30.
    dt->setDaysFrom1899dec30(platform::runtime::dateTimeSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                                local.tm_hour, local.tm_min, local.tm_sec));
    return dt;
}

bool File::isInUse() const {
    if (!Exists()) return false;
    std::ofstream probe(nativePath(Path()), std::ios::app | std::ios::binary);
    // Exists was checked first, so this open creates nothing and writes nothing. A file that
    // cannot be opened for writing, a read-only file included, reports as in use.
    return !probe.is_open();
}

// --- file operations ---

void File::shellOperation(Operation op, const std::string& destination, std::int32_t flags) {
    // Closing first writes out a pending line, so the file is complete before it is copied or
    // moved.
    CloseFile();
    std::string source = Path();
    std::string target = destination;
    if (op != OpDelete) {
        File dest(destination);
        const std::string sourceDir = Dir()->Path();
        const std::string destDir = dest.Dir()->Path();
        if (sourceDir.empty() && !destDir.empty()) source = joinPath(destDir, NameWithExt(), separatorOf(destination));
        // A bare name on one side takes the folder of the other. For example, moving "a.txt" to
        // "/x/b.txt" acts on "/x/a.txt", and renaming "/x/a.txt" to "b.txt" targets "/x/b.txt".
        if (destDir.empty() && !sourceDir.empty()) target = joinPath(sourceDir, dest.NameWithExt(), separatorOf(source));
        // When both sides are the same path, nothing is done.
        if (source == target) return;
    }
    switch (op) {
        case OpCopy: copyEntries(source, target, flags); break;
        case OpMove:
        case OpRename: moveEntries(source, target, flags); break;
        case OpDelete: deleteEntries(source); break;
    }
}

void File::CopyTo(const std::string& Destination, std::int32_t Flags, const std::string&) {
    // Destinations shorter than three characters are ignored without an error.
    if (Exists() && Destination.size() >= 3) shellOperation(OpCopy, Destination, Flags);
}

std::shared_ptr<File> File::MoveTo(const std::string& Destination, std::int32_t Flags, const std::string&) {
    if (Exists()) shellOperation(OpMove, Destination, Flags);
    return std::shared_ptr<File>(shared_from_this(), this);
}

std::shared_ptr<File> File::RenameTo(const std::string& NewName, std::int32_t Flags, const std::string&) {
    shellOperation(OpRename, NewName, Flags);
    return std::shared_ptr<File>(shared_from_this(), this);
}

std::shared_ptr<File> File::Delete(std::int32_t Flags, const std::string&) {
    if (Exists()) {
        index_ = 0;
        // The protected check throws before anything is touched. A file that does not exist is
        // left alone without an error.
        if (isProtectedPath(Path()))
            throw com::ComError(100, "File", "Deleting " + Path() + " is not allowed");
        shellOperation(OpDelete, {}, Flags);
    }
    return std::shared_ptr<File>(shared_from_this(), this);
}

void File::CopyFrom(const std::string& Source, std::int32_t Flags, const std::string& ProgressTitle) {
    auto f = std::make_shared<File>(Source);
    // The copy is run from the source's side, with this path as its destination, so that File's
    // own existence check applies.
    f->CopyTo(Path(), Flags, ProgressTitle);
}

void File::MoveFrom(const std::string& Source, std::int32_t Flags, const std::string& ProgressTitle) {
    auto f = std::make_shared<File>(Source);
    f->MoveTo(Path(), Flags, ProgressTitle);
}

void File::CreateDir() {
    std::error_code ec;
    // Every missing parent is created too. Errors, such as a file already at the path, are
    // swallowed.
    if (!Path().empty()) fs::create_directories(nativePath(Path()), ec);
}

void File::CreateTemp() {
    std::string pattern = (fs::temp_directory_path() / "XXXXXX").string();
    // mkstemp replaces the six X's in the buffer and creates the file. The descriptor is closed at
    // once, keeping only the empty file and its name.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw com::ComError(75, "File", "Cannot create a temporary file");
    ::close(fd);
    setPath(pattern);
}

// --- whole-file text ---

std::string File::Text() {
    if (!Exists()) return {};
    std::ifstream in(nativePath(Path()), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The bytes are read raw and then handed to textToUtf8 for conversion.
    return platform::text::textToUtf8(bytes.str());
}

void File::setText(const std::string& text) {
    CloseFile();
    // writeWholeFile replaces the file in a single rename, so the closing above must come first.
    writeWholeFile(Path(), encodeText(text));
}

std::string File::FirstLine() {
    const auto saved = index_;
    CloseFile();
    index_ = 0;
    std::string line = LineAtCursor(false)->Value();
    CloseFile();
    // The index is restored, but the stream stays closed. The next LineAtCursor therefore reopens
    // the file and reads forward to the saved line again.
    index_ = saved;
    return line;
}

// --- line cursor ---

StringX& File::currentLine() {
    if (!line_) {
        line_ = std::make_shared<StringX>();
        // The line object is created once and then shared through line_ with whoever called
        // LineAtCursor.
        line_->setMaxLength(1000);
    }
    return *line_;
}

void File::OpenTextFile() {
    // An index below kEndMarker addresses a line by number; at or past it, the file is opened for
    // appending.
    if (index_ < kEndMarker) {
        // When a stream is already open, it keeps its position.
        if (mode_ != 0) return;
        // An existing file is opened for reading; a missing one is created empty and opened for
        // writing.
        if (Exists()) {
            in_.open(nativePath(Path()), std::ios::binary);
            mode_ = in_.is_open() ? 1 : 0;
        } else {
            out_.open(nativePath(Path()), std::ios::binary | std::ios::trunc);
            mode_ = out_.is_open() ? 2 : 0;
        }
        // -1 means no line has been handled yet, so the first step in LineAtCursor brings it to 0
        // for index 0.
        linesProcessed_ = -1;
        binary_ = false;
        currentLine();
        return;
    }
    CloseFile();
    // Appended lines start on a line of their own even when the last line of
    // the file has no line end.
    bool needsLineEnd = false;
    {
        std::ifstream last(nativePath(Path()), std::ios::binary | std::ios::ate);
        if (last && last.tellg() > 0) {
            last.seekg(-1, std::ios::end);
            needsLineEnd = last.get() != '\n';
        }
    }
    out_.open(nativePath(Path()), std::ios::binary | std::ios::app);
    if (needsLineEnd && out_) out_ << '\n';
    mode_ = out_.is_open() ? 2 : 0;
    // 999999 marks append mode. LineAtCursor compares it with index_ >= kEndMarker to notice when
    // the cursor has changed modes.
    linesProcessed_ = 999999;
    binary_ = false;
    // The line starts empty. CloseFile stores whatever the caller puts into it as one appended
    // line.
    currentLine().setValue(std::string());
}

std::shared_ptr<StringX> File::LineAtCursor(bool MoveToNextLineAfterOperation) {
    // The file is reopened when it is closed, when binary input is open, or when the cursor has
    // crossed between line and append mode.
    if (mode_ == 0 || binary_ || (index_ >= kEndMarker) != (linesProcessed_ == 999999)) {
        if (binary_) CloseFile();
        OpenTextFile();
    }
    auto& line = currentLine();
    if (mode_ == 1) {
        if (index_ < linesProcessed_) {
            CloseFile();
            OpenTextFile();
        }
        while (mode_ == 1 && linesProcessed_ < index_) {
            std::string text;
            if (!std::getline(in_, text)) text.clear();
            if (!text.empty() && text.back() == '\r') text.pop_back();
            // Past the end, getline fails and the line becomes empty. A trailing carriage return
            // from a CRLF line end is dropped.
            line.setValue(platform::text::textToUtf8(text));
            ++linesProcessed_;
        }
    } else if (mode_ == 2 && linesProcessed_ != 999999) {
        while (linesProcessed_ < index_) {
            // Each step past a line writes the line built so far and starts an empty one. From -1,
            // the first step writes nothing. The last line is written by CloseFile.
            if (linesProcessed_ >= 0) out_ << encodeText(line.Value()) << '\n';
            line.setValue(std::string());
            ++linesProcessed_;
        }
    }
    // The advance comes after the fetch, so the line returned is the one at the old index.
    if (MoveToNextLineAfterOperation) ++index_;
    return line_;
}

void File::MoveToEnd() {
    // For a missing file the cursor goes to 0, so writing starts a new file line by line.
    if (Exists())
        setIndex(kEndMarker);
    else
        MoveFirst();
}

std::int32_t File::Index() {
    if (binary_ && mode_ == 1) {
        const auto pos = in_.tellg();
        // In binary input, Index is a byte offset, and tellg's -1 on a failed stream is reported
        // as 0.
        return pos < 0 ? 0 : static_cast<std::int32_t>(pos);
    }
    return index_;
}

void File::setIndex(std::int32_t index) {
    if (binary_ && mode_ == 1) {
        // The stream state is cleared first so that a stream at its end can seek again. Negative
        // offsets are clamped to 0.
        in_.clear();
        in_.seekg(std::max(index, 0));
        return;
    }
    index_ = index;
}

bool File::EOF_() {
    // Binary input is at its end when no further byte can be read.
    if (binary_ && mode_ == 1) return in_.eof() || in_.peek() == std::char_traits<char>::eof();
    if (!Exists() || index_ >= kEndMarker) return true;
    LineAtCursor(false);
    // Text mode fetches the line at the cursor. It is at its end only when reading ran out and
    // produced an empty line.
    return mode_ == 1 && in_.eof() && currentLine().Length() == 0;
}

void File::AppendLine(const std::string& Line) {
    MoveToEnd();
    // MoveToEnd leaves a missing file at 0, so the index is forced into append mode here.
    if (index_ < kEndMarker) index_ = kEndMarker;  // a new file is appended to as well
    CloseFile();
    OpenTextFile();
    currentLine().setValue(Line);
    // This close writes Line followed by '\n'. OpenTextFile has already added a line end if the
    // file lacked one.
    CloseFile();
}

void File::OpenBinaryInputFile() {
    CloseFile();
    in_.open(nativePath(Path()), std::ios::binary);
    if (in_.is_open()) {
        mode_ = 1;
        // When the open fails, mode_ stays 0 and binaryStream returns nullptr.
        binary_ = true;
    }
}

std::istream* File::binaryStream() { return binary_ && mode_ == 1 ? &in_ : nullptr; }

std::int32_t File::Handle() {
    if (handle_ < 0) {
        std::lock_guard lock(handleMutex);
        // The lowest free number from 1 up is taken once, then kept until releaseHandle.
        std::int32_t n = 1;
        while (handlesInUse.count(n)) ++n;
        handle_ = n;
        handlesInUse.insert(n);
    }
    return handle_;
}

void File::releaseHandle() {
    if (handle_ < 0) return;
    std::lock_guard lock(handleMutex);
    handlesInUse.erase(handle_);
    handle_ = -1;
}

void File::CloseFile() {
    // A pending line is written only in write mode once a line has been started. Append mode's
    // 999999 always qualifies.
    if (mode_ == 2 && linesProcessed_ >= 0 && line_) out_ << encodeText(line_->Value()) << '\n';
    if (in_.is_open()) in_.close();
    // Clearing eofbit and failbit lets the same stream objects be reopened.
    in_.clear();
    if (out_.is_open()) out_.close();
    out_.clear();
    mode_ = 0;
    binary_ = false;
    linesProcessed_ = -1;
}

// --- dialogs and programs ---

bool File::showDialog(bool open, std::int32_t flags, const std::string& filter) {
    const auto& dialog = dialogSlot();
    if (!dialog) return false;
    std::string f = filter;
    if (f.empty()) {
        const std::string ext = Ext().empty() ? "*" : Ext();
        // Without a filter, one is built from the extension: "txt" gives "*.txt|*.txt", and no
        // extension gives "*.*|*.*".
        f = "*." + ext + "|*." + ext;
    }
    // A path without a name part is not offered as a preset.
    const std::string preset = Name().empty() ? std::string() : Path();
    std::error_code ec;
    const auto savedFolder = fs::current_path(ec);
    auto chosen = dialog(open, flags, f, Dir()->Path(), preset);
    // The working folder is put back in case the dialog changed it.
    if (!ec) fs::current_path(savedFolder, ec);
    // A cancelled dialog leaves the path unchanged.
    if (!chosen) return false;
    setPath(*chosen);
    return true;
}

bool File::ShowOpenDialog(std::int32_t Flags, const std::string& Filter) { return showDialog(true, Flags, Filter); }
bool File::ShowSaveAsDialog(std::int32_t Flags, const std::string& Filter) {
    return showDialog(false, Flags, Filter);
}

void File::ShowAndWait() { runAndWait({"xdg-open", nativePath(Path())}, true); }

void File::ZipTo(const std::string& Path) {
    File archive(Path);
    // An existing archive is removed first, so zip builds a new one rather than adding to it.
    // Delete throws for a protected path.
    archive.Delete();
    // The parameter Path hides the member, hence this->Path() for what is archived. "-r" recurses
    // into folders.
    runAndWait({"zip", "-D", "-r", "-qq", nativePath(Path), nativePath(this->Path())}, true);
}

void File::UnZipFrom(const std::string& Path) {
    // "-o" overwrites existing files, and "-d" extracts into this object's path.
    runAndWait({"unzip", "-qq", "-o", nativePath(Path), "-d", nativePath(this->Path())}, true);
}

}  // namespace kyd::vitrum
