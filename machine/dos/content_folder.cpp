// Tells a user who started the program in the wrong folder where it belongs. Only the kinds
// of file matter here (.pcx, .bmp, .rwx), never which names the program asks for.
#include "dos/content_folder.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "settings/outside_text.h"
#include "settings/settings.h"

namespace machine::content_folder {

namespace {

bool told = false;

bool is_content_name(std::string name) {
    if (name.size() < 4) return false;
    std::string kind = name.substr(name.size() - 4);
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kind == ".pcx" || kind == ".bmp" || kind == ".rwx";
}

bool folder_holds_content(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (is_content_name(entry->path().filename().string())) return true;
    return false;
}

// Where an installed program keeps its files (PREFIX/bin/mode13 beside PREFIX/share/mode13),
// then where a build keeps them (build/mode13 beside build/run); empty when neither does.
std::filesystem::path folder_beside_program() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path bin = program.parent_path();
    for (const std::filesystem::path& folder : {bin.parent_path() / "share" / "mode13", bin / "run"})
        if (folder_holds_content(folder)) return folder;
    return {};
}

}  // namespace

bool enter(std::string* error) {
    std::error_code failed;
    std::filesystem::path here = std::filesystem::current_path(failed);
    if (failed || folder_holds_content(here)) return true;
    std::filesystem::path chosen = settings().content;
    if (chosen.empty()) chosen = folder_beside_program();
    if (chosen.empty()) return true;
    take_file_names_from(here);
    if (::chdir(chosen.c_str()) != 0) {
        *error = "mode13: cannot work in the folder of the show's files " + shown_path(chosen.string()) + " (" +
                 std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void note_missing_file(const char* name) {
    if (told || !is_content_name(name)) return;
    told = true;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    if (error || folder_holds_content(folder)) return;
    std::fprintf(stderr,
                 "mode13: %s holds no picture, texture or shape file (.pcx, .bmp, .rwx); name the "
                 "folder of the show's files with --content or MODE13_CONTENT, or start the show "
                 "with scripts/play, which builds them\n",
                 shown_path(folder.string()).c_str());
    std::fflush(stderr);
}

}  // namespace machine::content_folder
