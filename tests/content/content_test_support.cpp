// Helpers of the content tests.
#include "content_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogue.h"

namespace content_test {

const std::string& generated_folder() {
    static const std::string folder = [] {
        std::string path = MODE13_RUN_DIR;
        return std::filesystem::exists(path + "/" + content::disc_cue_name) ? path : std::string();
    }();
    return folder;
}

std::string run_command(const std::string& command, bool* ok) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *ok = false;
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *ok = pclose(pipe) == 0;
    return out;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool have_program(const std::string& name) {
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace content_test
