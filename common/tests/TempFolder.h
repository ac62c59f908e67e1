// A fresh temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

// Each instance names its folder after a random number under the system temporary folder, and
// deletes the folder with all its contents when destroyed.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("vitrum_test_" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The folder itself gets owner rights back so its entries can be removed. Both calls
        // report failure through ec instead of throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // Only joins the name to the folder path; nothing is created.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
