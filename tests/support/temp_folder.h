// A fresh folder of a test's own under the system's temporary folder (TMPDIR when it is set),
// removed with everything in it when the test is done; entered for its lifetime when the test
// asks (the show opens its files by bare names).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    enum Entering { stay_outside, enter };

    explicit TempFolder(const std::string& stem, Entering entering = stay_outside) {
        // mkdtemp puts a unique name in place of the template's last six letters, which must be X.
        const std::string unique_part(6, 'X');
        std::string name = (std::filesystem::temp_directory_path() / (stem + "-" + unique_part)).string();
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder in " + name);
        path_ = name;
        if (entering == enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_, previous_;
};

// This test program's own folder under the temporary folder, made on first use and removed
// with everything in it when the program ends (a forked child that leaves by _exit keeps it):
// the test programs' scratch files go below it, so that no run leaves any behind.
inline const std::filesystem::path& program_scratch_folder() {
    static const TempFolder folder("mode13-tests");
    return folder.path();
}

// A fresh, empty folder of this name below the program's scratch folder.
inline std::filesystem::path fresh_scratch_folder(const std::string& name) {
    const std::filesystem::path folder = program_scratch_folder() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
