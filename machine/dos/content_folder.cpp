// Tells a user who started the program in the wrong folder where it belongs. Only the kinds
// of file matter here (.pcx, .bmp, .rwx), never which names the program asks for.
#include "dos/content_folder.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "settings/outside_text.h"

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

}  // namespace

void note_missing_file(const char* name) {
    if (told || !is_content_name(name)) return;
    told = true;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    if (error || folder_holds_content(folder)) return;
    std::fprintf(stderr,
                 "mode13: %s holds no picture, texture or shape file (.pcx, .bmp, .rwx); start "
                 "the show with scripts/play, or run build/mode13 in build/run, where the build "
                 "writes them\n",
                 shown_path(folder.string()).c_str());
    std::fflush(stderr);
}

}  // namespace machine::content_folder
