// mode13-man-page FILE: writes the program's man page, made from the table of settings as
// --help is, so that the two say the same.
#include <cstdio>
#include <fstream>
#include <string>

#include "settings/help_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mode13-man-page FILE\n");
        return 64;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << machine::man_page();
    out.close();
    if (!out) {
        std::fprintf(stderr, "mode13-man-page: cannot write %s\n", argv[1]);
        return 74;
    }
    return 0;
}
