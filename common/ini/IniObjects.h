// Ini, IniSection and IniItem: object access to a settings file in the
// sectioned key=value format. The objects hold only names: every read and
// write goes straight to the platform's profile routines, so changes made by
// others are seen at once. Limits kept from the classic routines: 254
// characters per value, 100 names and 1000 characters of names per list,
// 65024 characters per section.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {

class File;
class StringX;
class IniSection;
class IniItem;

class Ini : public com::Object {
public:
    static constexpr std::size_t ValueBuffer = 255;
    static constexpr std::size_t NameListBuffer = 1000;
    static constexpr std::int32_t MaxNames = 100;
    static constexpr std::size_t SectionBuffer = 65025;

    std::string Path();
    void setPath(const std::string& path);
    // The "File" property (C++ forbids a member named like a class it uses as type).
    std::shared_ptr<vitrum::File> File_();
    void setFile(const com::Variant& path);
    std::shared_ptr<IniSection> Section(const std::string& Name);
    std::vector<std::shared_ptr<IniSection>> Sections();
    void Flush();
    com::ObjectPtr Parent() const { return parent_; }
    void setParent(com::ObjectPtr parent) { parent_ = std::move(parent); }

private:
    std::shared_ptr<vitrum::File> file_;
    com::ObjectPtr parent_;
};

class IniSection : public com::Object {
public:
    std::string Name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::shared_ptr<Ini> Parent() const { return parent_; }
    void setParent(std::shared_ptr<Ini> parent) { parent_ = std::move(parent); }
    std::shared_ptr<IniItem> Item(const std::string& Name);
    std::vector<std::shared_ptr<IniItem>> Items();
    // "key=value" entries separated by zero characters; null when the name is
    // empty or the section has no entries.
    com::Variant Value();
    void setValue(const std::string& entries);
    void Delete();
    bool Exists();

    std::string filePath() const;

private:
    std::shared_ptr<Ini> parent_;
    std::string name_;
};

class IniItem : public com::Object {
public:
    std::string Name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::shared_ptr<IniSection> Parent() const { return parent_; }
    void setParent(std::shared_ptr<IniSection> parent) { parent_ = std::move(parent); }
    // The value text; null when the name is empty, the key is missing or its value is empty.
    com::Variant Text();
    void setText(const com::Variant& value);
    // Null, the number of numeric text, or the text.
    com::Variant Value();
    void setValue(const com::Variant& value);
    void Delete();
    bool Exists();
    std::shared_ptr<vitrum::StringX> StringX();

private:
    std::shared_ptr<IniSection> parent_;
    std::string name_;
};

}  // namespace kyd::vitrum
