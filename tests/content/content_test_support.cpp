// Helpers of the content tests.
#include "content_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogue.h"
#include "devices/display.h"
#include "dos/rtl_state.h"
#include "platform/kit3d.h"
#include "settings/settings.h"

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

void KitInGeneratedFolder::SetUp() {
    ASSERT_FALSE(generated_folder().empty()) << "the build has not generated the content";
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("", &error)) << error;
    machine::display::reset();
    machine::rtl::reset();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(generated_folder());
    ASSERT_EQ(open_3d_kit("DOS"), 0);
}

void KitInGeneratedFolder::TearDown() {
    close_3d_kit();
    if (!previous_.empty()) std::filesystem::current_path(previous_);
}

}  // namespace content_test
