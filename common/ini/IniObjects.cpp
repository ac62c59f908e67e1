// The settings-file objects on the platform's profile routines.
#include "common/ini/IniObjects.h"

#include "common/darray/DArray.h"
#include "common/files/File.h"
#include "common/files/FileOperations.h"
#include "common/ini/ProfileSection.h"
#include "common/strings/NumberText.h"
#include "common/strings/StringX.h"
#include "common/strings/TextCodec.h"
#include "platform/ini/Profile.h"

namespace kyd::vitrum {

namespace profile = platform::profile;

namespace {

// A NUL-separated name list split as the classic code did: through a string
// array of capacity 100 and the text import with the zero character as the
// separator; names empty after trimming are left out.
std::vector<std::string> splitNames(const std::string& list, std::size_t length) {
    // Only the first length characters are the list; the final zero is dropped so the import
    // yields no empty last name, and the string DArray keeps at most MaxNames (100) names. Blank
    // names are skipped, but kept names are not trimmed.
    std::string names = list.substr(0, length);
    if (!names.empty() && names.back() == '\0') names.pop_back();
    DArray a;
    a.setTypeNumber(daString);
    a.setMaxCount(Ini::MaxNames);
    a.setConcatenatedElements(names, {std::string(1, '\0')});
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < a.Count(-1); ++i) {
        const std::string name = a.Value1D(i).toString();
        if (!text::trim(name).empty()) out.push_back(name);
    }
    return out;
}

}  // namespace

// --- Ini ---

std::shared_ptr<File> Ini::File_() {
    // Created on first use so Path and setPath work before any file is set.
    if (!file_) file_ = std::make_shared<vitrum::File>();
    return file_;
}

std::string Ini::Path() { return File_()->Path(); }
void Ini::setPath(const std::string& path) { File_()->setPath(path); }
void Ini::setFile(const com::Variant& path) { File_()->setPath(path.toString()); }

std::shared_ptr<IniSection> Ini::Section(const std::string& Name) {
    auto s = std::make_shared<IniSection>();
    // The aliasing constructor shares ownership with this Ini, so the section keeps it alive; the
    // Ini must already be owned by a shared_ptr.
    s->setParent(std::shared_ptr<Ini>(shared_from_this(), this));
    s->setName(Name);
    return s;
}

std::vector<std::shared_ptr<IniSection>> Ini::Sections() {
    std::string list;
    // With no section and no key the profile routine lists the section names, each ending in a
    // zero, up to NameListBuffer characters; length bounds the part splitNames reads.
    const auto length = profile::getString(nativePath(Path()), std::nullopt, std::nullopt, "", list, NameListBuffer);
    std::vector<std::shared_ptr<IniSection>> out;
    for (const auto& name : splitNames(list, length)) out.push_back(Section(name));
    return out;
}

void Ini::Flush() {
    // The profile routines keep no cache: every write is already on disk.
}

// --- IniSection ---

std::string IniSection::filePath() const { return parent_ ? nativePath(parent_->Path()) : std::string(); }

std::shared_ptr<IniItem> IniSection::Item(const std::string& Name) {
    auto item = std::make_shared<IniItem>();
    item->setParent(std::shared_ptr<IniSection>(shared_from_this(), this));
    item->setName(Name);
    return item;
}

std::vector<std::shared_ptr<IniItem>> IniSection::Items() {
    std::vector<std::shared_ptr<IniItem>> out;
    if (!parent_) return out;
    std::string list;
    // With this section's name and no key, the list holds the section's key names.
    const auto length = profile::getString(filePath(), name_, std::nullopt, "", list, Ini::NameListBuffer);
    for (const auto& name : splitNames(list, length)) out.push_back(Item(name));
    return out;
}

com::Variant IniSection::Value() {
    if (name_.empty() || !parent_) return com::Variant::null();
    std::string content = readSection(filePath(), name_, Ini::SectionBuffer);
    // A section with no entries reads as empty text and so as null, the same as a missing section,
    // which Exists relies on.
    if (content.empty()) return com::Variant::null();
    return content;
}

void IniSection::setValue(const std::string& entries) {
    if (parent_) writeSection(filePath(), name_, entries);
}

void IniSection::Delete() {
    // Writing with neither key nor value removes the whole section.
    if (parent_) profile::writeString(filePath(), name_, std::nullopt, std::nullopt);
}

bool IniSection::Exists() { return !Value().isNull(); }

// --- IniItem ---

com::Variant IniItem::Text() {
    if (name_.empty() || !parent_ || !parent_->Parent()) return com::Variant::null();
    std::string out;
    const auto length = profile::getString(parent_->filePath(), parent_->Name(), name_, "", out, Ini::ValueBuffer);
    // A missing key and an empty value both give length 0 and read as null, so Exists is false for
    // a key set to empty text.
    if (length == 0) return com::Variant::null();
    return out.substr(0, length);
}

void IniItem::setText(const com::Variant& value) {
    if (name_.empty() || !parent_ || !parent_->Parent()) return;
    // A null value writes empty text, which keeps the key but makes Text read null.
    profile::writeString(parent_->filePath(), parent_->Name(), name_, value.isNull() ? std::string() : value.toString());
}

com::Variant IniItem::Value() {
    const com::Variant t = Text();
    if (t.isNull()) return t;
    const std::string s = t.toString();
    // Text accepted as numeric is returned as its leading number; anything else stays text.
    if (text::isNumericText(s)) return text::leadingNumber(s);
    return s;
}

void IniItem::setValue(const com::Variant& value) {
    // Numbers are written with a decimal point whatever the locale.
    if (value.type() == com::VarType::Double)
        setText(com::doubleToText(value.toDouble()));
    else if (value.type() == com::VarType::Single)
        setText(com::singleToText(value.toSingle()));
    else
        setText(value);
}

void IniItem::Delete() {
    if (!name_.empty() && parent_ && parent_->Parent())
        profile::writeString(parent_->filePath(), parent_->Name(), name_, std::nullopt);
}

bool IniItem::Exists() { return !Text().isNull(); }

std::shared_ptr<vitrum::StringX> IniItem::StringX() {
    const com::Variant t = Text();
    return std::make_shared<vitrum::StringX>(t.isNull() ? std::string() : t.toString());
}

}  // namespace kyd::vitrum
