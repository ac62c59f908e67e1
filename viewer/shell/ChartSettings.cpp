// The user's copies of the shipped chart settings.
#include "viewer/shell/ChartSettings.h"

#include <filesystem>
#include <system_error>

#include "platform/system/ProgramPaths.h"

namespace fs = std::filesystem;

namespace kyd::shell {

namespace {
// The settings file's name is looked up both in the shipped folder and in the user's Templates
// folder, so both copies share it.
constexpr const char* kChartSettingsName = "RuRuvevi.ini";
constexpr const char* kTemplatesFolder = "Templates";
}  // namespace

std::string shippedChartSettingsFolder() {
    return (fs::path(kyd::platform::programDirectory()) / kTemplatesFolder).string();
}

std::string userChartSettingsFile() {
    return (fs::path(kyd::platform::userConfigDirectory()) / kTemplatesFolder / kChartSettingsName)
        .string();
}

bool copyWhenMissing(const std::string& shipped, const std::string& target) {
    std::error_code ec;
    // An empty target, or one that already exists, is never overwritten; this check also keeps
    // user edits from being replaced on later runs.
    if (target.empty() || fs::exists(target, ec)) return false;
    if (!fs::is_regular_file(shipped, ec)) return false;
    const fs::path to(target);
    // A failure to create the folders is not reported here; the copy below then fails and returns
    // false.
    if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
    // Made aside and renamed: a settings file is never seen half-written.
    const fs::path temporary = to.string() + ".new~";
    if (!fs::copy_file(shipped, temporary, fs::copy_options::overwrite_existing, ec)) return false;
    // Shipped files may be read-only; the user's copy is the user's to change.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, ec);
    fs::rename(temporary, to, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

// The settings file is copied first, then each *.tee file, each one independently; one failed copy
// does not stop the others.
bool provideChartSettings(const std::string& file, const std::string& shippedFolder) {
    std::error_code ec;
    const fs::path target(file);
    const fs::path folder = target.parent_path();
    copyWhenMissing((fs::path(shippedFolder) / kChartSettingsName).string(), file);
    // An error opening or reading the shipped folder ends the loop quietly; the result then
    // depends only on whether the settings file exists.
    for (fs::directory_iterator it(shippedFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& shipped = it->path();
        if (shipped.extension() != ".tee") continue;
        copyWhenMissing(shipped.string(), (folder / shipped.filename()).string());
    }
    return fs::is_regular_file(target, ec);
}

}  // namespace kyd::shell
