// The translation class: loads the language file and translates texts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "viewer/translation/LookupList.h"

namespace kyd::translation {

class clsDSSlng {
public:
    const std::string& file() const { return file_; }
    void setFile(const std::string& path) { file_ = path; }
    int Index() const { return index_; }
    void setIndex(int index) { index_ = static_cast<short>(index); }

    // Supplies the lookup list; nullptr clears it.
    void SetListBox(LookupList* list);
    LookupList* listBox() const { return list_; }

    bool Load();
    bool loaded() const { return loaded_; }
    int Count() const;
    std::string Name(int index) const;
    bool Active(int index) const;

    std::string TranslateStr(const std::string& text) const;

    // For walking windows: the key position of a caption (or -1) and the text
    // to show for a remembered key position (translation, else the key).
    int findKey(const std::string& caption) const;
    std::string translationAt(int position) const;
    std::string keyAt(int position) const;

    // Whether the file may be switched to: unchanged since the last load.
    bool fileUnchangedSinceLoad(const std::string& path) const;

    bool retranslating() const { return retranslating_; }
    void setRetranslating(bool on) { retranslating_ = on; }

private:
    void clearTable();
    bool loadContent(const std::string& content);

    std::string file_;
    short index_ = -1;
    bool loaded_ = false;
    std::vector<std::string> names_;
    std::vector<bool> active_;
    std::vector<std::string> table_;  // entry m at table_[m - 1]
    LookupList* list_ = nullptr;
    std::optional<std::filesystem::file_time_type> loadedTime_;
    bool retranslating_ = false;
};

// The program's one instance.
clsDSSlng& languageClass();

// Shorthand for languageClass().TranslateStr(text).
std::string TranslateStr(const std::string& text);

}  // namespace kyd::translation
