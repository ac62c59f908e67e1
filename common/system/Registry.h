// Registry keys and values (string and 32-bit values under the root keys) on
// an ini-backed store in the user's configuration folder
// (registry.ini in $XDG_CONFIG_HOME/Kyd_View): one section per key path
// ("HKEY_CURRENT_USER\Software\..."), one entry per value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Object.h"

namespace kyd::vitrum {

enum hKey : std::int32_t {
    HKEY_CLASSES_ROOT = static_cast<std::int32_t>(0x80000000u),
    HKEY_CURRENT_USER = static_cast<std::int32_t>(0x80000001u),
    HKEY_LOCAL_MACHINE = static_cast<std::int32_t>(0x80000002u),
    HKEY_USERS = static_cast<std::int32_t>(0x80000003u),
    HKEY_PERFORMANCE_DATA = static_cast<std::int32_t>(0x80000004u),
};

class RegistryKey;
class RegistryValue;

// The store file.
std::string registryStorePath();

class RegistryHKey : public com::Object {
public:
    std::int32_t hKey() const { return hKey_; }
    void setHKey(std::int32_t key) { hKey_ = key; }
    std::shared_ptr<RegistryKey> KEY(const std::string& Name);
    std::string rootName() const;

private:
    std::int32_t hKey_ = HKEY_CURRENT_USER;
};

class RegistryKey : public com::Object {
public:
    std::string Name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::shared_ptr<RegistryHKey> Parent() const { return parent_; }
    void setParent(std::shared_ptr<RegistryHKey> parent) { parent_ = std::move(parent); }
    std::shared_ptr<RegistryValue> Value(const std::string& Name);
    // Keys exist as soon as they hold a value; creating one stores nothing.
    void Create(const std::string& strPath);
    // Removes the key with its values and sub-keys.
    void Delete();
    std::string sectionName() const;

private:
    std::shared_ptr<RegistryHKey> parent_;
    std::string name_;
};

class RegistryValue : public com::Object {
public:
    std::string Name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::shared_ptr<RegistryKey> Parent() const { return parent_; }
    void setParent(std::shared_ptr<RegistryKey> parent) { parent_ = std::move(parent); }
    // A string value cut at its first zero character; empty when missing or of another type.
    std::string Text();
    // Writes nothing when the value already equals the text (without regard to case).
    void setText(const std::string& text);
    std::uint32_t DWord();
    void setDWord(std::uint32_t value);
    void Delete();

private:
    std::string stored();
    std::shared_ptr<RegistryKey> parent_;
    std::string name_;
};

}  // namespace kyd::vitrum
