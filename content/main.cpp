// mode13-content: writes every picture, palette, texture and shape of the show and its disc
// image into a folder, and on request a contact sheet of them all; or the program's icon.
//
//   mode13-content FOLDER [--contact-sheet SHEET.png]
//   mode13-content --ogg-disc FOLDER     only the disc image, with Ogg Vorbis tracks
//   mode13-content --icon ICON.png SIZE  the program's icon
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "catalogue.h"
#include "contact_sheet.h"
#include "icon.h"

namespace {
constexpr int exit_usage = 64;  // no folder or an unknown argument, as in sysexits
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--icon") == 0) {
        int size = std::atoi(argv[3]);
        if (size >= 16 && size <= 1024 && content::write_icon(argv[2], size)) return 0;
        std::fprintf(stderr, "mode13-content: cannot write the icon %s at size %s\n", argv[2], argv[3]);
        return 1;
    }
    std::string folder, sheet;
    bool ogg_disc = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc) sheet = argv[++i];
        else if (std::strcmp(argv[i], "--ogg-disc") == 0 && !ogg_disc) ogg_disc = true;
        else if (folder.empty() && argv[i][0] != '-') folder = argv[i];
        else folder.clear(), i = argc;
    }
    if (folder.empty() || (ogg_disc && !sheet.empty())) {
        std::fprintf(stderr,
                     "usage: mode13-content FOLDER [--contact-sheet SHEET.png]\n"
                     "       mode13-content --ogg-disc FOLDER\n"
                     "       mode13-content --icon ICON.png SIZE\n"
                     "writes every picture, palette, texture and shape of the show and its disc\n"
                     "image into FOLDER (made if needed), and a PNG overview of them as SHEET.png;\n"
                     "with --ogg-disc only the disc image, its tracks as Ogg Vorbis files (as the\n"
                     "web page plays it); with --icon the program's icon, SIZE x SIZE pixels\n"
                     "(16 to 1024)\n");
        return exit_usage;
    }
    std::error_code made;
    std::filesystem::create_directories(folder, made);  // a new folder is made, as users expect
    if (ogg_disc) return content::write_ogg_disc_only(folder) ? 0 : 1;
    if (!content::write_everything(folder)) return 1;
    if (!sheet.empty() && !content::write_contact_sheet(sheet)) {
        std::fprintf(stderr, "mode13-content: cannot write %s\n", sheet.c_str());
        return 1;
    }
    return 0;
}
