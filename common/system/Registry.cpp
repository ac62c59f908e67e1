// The registry on an ini file: values are stored as "sz:text" or "dword:hex".
#include "common/system/Registry.h"

#include <filesystem>

#include "common/strings/TextCodec.h"
#include "platform/ini/Profile.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::vitrum {

namespace profile = platform::profile;

// Every value of every key lives in this one ini file in the user's configuration folder.
std::string registryStorePath() { return platform::userConfigDirectory() + "/registry.ini"; }

namespace {
// Errors are swallowed by the error_code overload; a folder that already exists is fine.
void ensureStoreFolder() {
    std::error_code ec;
    std::filesystem::create_directories(platform::userConfigDirectory(), ec);
}
}  // namespace

// The section prefix for the root; a handle other than the five known ones gets "HKEY_" and its
// number.
std::string RegistryHKey::rootName() const {
    switch (hKey_) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
        case HKEY_PERFORMANCE_DATA: return "HKEY_PERFORMANCE_DATA";
        default: return "HKEY_" + std::to_string(hKey_);
    }
}

// The child shares ownership of this object through an aliasing shared_ptr built from
// shared_from_this, so this object must itself be owned by a shared_ptr.
std::shared_ptr<RegistryKey> RegistryHKey::KEY(const std::string& Name) {
    auto k = std::make_shared<RegistryKey>();
    k->setParent(std::shared_ptr<RegistryHKey>(shared_from_this(), this));
    k->setName(Name);
    return k;
}

// Example: name "Software/App/" under HKEY_LOCAL_MACHINE becomes section
// "HKEY_LOCAL_MACHINE\Software\App"; a key without a parent goes under HKEY_CURRENT_USER, and an
// empty name gives the root alone.
std::string RegistryKey::sectionName() const {
    std::string path = name_;
    for (auto& c : path)
        if (c == '/') c = '\\';
    while (!path.empty() && path.back() == '\\') path.pop_back();
    const std::string root = parent_ ? parent_->rootName() : "HKEY_CURRENT_USER";
    return path.empty() ? root : root + "\\" + path;
}

std::shared_ptr<RegistryValue> RegistryKey::Value(const std::string& Name) {
    auto v = std::make_shared<RegistryValue>();
    v->setParent(std::shared_ptr<RegistryKey>(shared_from_this(), this));
    v->setName(Name);
    return v;
}

// Nothing is stored; a section appears only when a value under it is written.
void RegistryKey::Create(const std::string&) {}

void RegistryKey::Delete() {
    const std::string section = sectionName();
    std::string list;
    // Without a section, the call yields the section names separated by zero bytes, read up to 1
    // << 20 characters.
    const auto length = profile::getString(registryStorePath(), std::nullopt, std::nullopt, "", list, 1 << 20);
    std::size_t start = 0;
    const std::string all = list.substr(0, length);
    while (start < all.size()) {
        auto end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        const std::string name = all.substr(start, end - start);
        // Removes the key and its subkeys, matched case-blind: deleting "...\A" also removes
        // "...\A\B" but not "...\AB", because the character after the prefix must be a backslash.
        const bool below = name.size() > section.size() && name[section.size()] == '\\' &&
                           text::equalsNoCase(name.substr(0, section.size()), section);
        if (!name.empty() && (text::equalsNoCase(name, section) || below))
            profile::writeString(registryStorePath(), name, std::nullopt, std::nullopt);
        start = end + 1;
    }
}

// The unnamed default value is stored under "@"; at most 65536 characters are read, and a value
// without a parent reads as empty.
std::string RegistryValue::stored() {
    if (!parent_) return {};
    std::string out;
    const std::string key = name_.empty() ? "@" : name_;
    const auto n = profile::getString(registryStorePath(), parent_->sectionName(), key, "", out, 65536);
    return out.substr(0, n);
}

std::string RegistryValue::Text() {
    const std::string s = stored();
    // Only values written as text read back, so a dword value gives empty text.
    if (s.rfind("sz:", 0) != 0) return {};
    std::string text = s.substr(3);
    const auto zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

void RegistryValue::setText(const std::string& value) {
    if (!parent_) return;
    const std::string s = stored();
    // A stored text equal to the new one apart from case is left as it is, and no write happens.
    if (s.rfind("sz:", 0) == 0 && text::equalsNoCase(s.substr(3), value)) return;
    ensureStoreFolder();
    profile::writeString(registryStorePath(), parent_->sectionName(), name_.empty() ? "@" : name_, "sz:" + value);
}

std::uint32_t RegistryValue::DWord() {
    const std::string s = stored();
    if (s.rfind("dword:", 0) != 0) return 0;
    try {
        // Hex digits after "dword:"; unparsable digits or another type give 0.
        return static_cast<std::uint32_t>(std::stoul(s.substr(6), nullptr, 16));
    } catch (const std::exception&) {
        return 0;
    }
}

void RegistryValue::setDWord(std::uint32_t value) {
    if (!parent_) return;
    char buf[16];
    // Eight lowercase hex digits: 255 is stored as "dword:000000ff".
    std::snprintf(buf, sizeof buf, "%08x", value);
    ensureStoreFolder();
    profile::writeString(registryStorePath(), parent_->sectionName(), name_.empty() ? "@" : name_,
                         std::string("dword:") + buf);
}

// Passes no value for the entry, just as RegistryKey::Delete passes no key for each section it
// removes.
void RegistryValue::Delete() {
    if (parent_)
        profile::writeString(registryStorePath(), parent_->sectionName(), name_.empty() ? "@" : name_, std::nullopt);
}

}  // namespace kyd::vitrum
