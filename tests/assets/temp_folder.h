// A fresh working folder for a test, entered for its duration: the show opens its files by
// bare names.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/mode13-assets-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_, previous_;
};
