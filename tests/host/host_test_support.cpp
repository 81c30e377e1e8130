#include "host_test_support.h"

#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "machine.h"
#include "settings/settings.h"

namespace host_test {

void start_machine_with(const std::string& settings_lines) {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("MODE13_VIDEO=headless\n" + settings_lines, &error)) << error;
    ASSERT_TRUE(machine::start_machine(&error)) << error;
}

std::string scratch_folder(const std::string& name) {
    // Ending in '/', as the recorder's setting names a folder.
    return fresh_scratch_folder("host-" + name).string() + "/";
}

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult run_command(const std::string& command) {
    ProcessResult result{-1, ""};
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

FfmpegStandIn::FfmpegStandIn(const std::string& where) : folder(where) {
    // Two pictures of the crt look at 1600 x 1200, or many more at 320 x 200.
    constexpr size_t kept_bytes = 2 * 1600 * 1200 * 4;
    write_text_file(folder + "ffmpeg",
                    "#!/bin/sh\n"
                    "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n"
                    "cat <&4 > /dev/null &\n"
                    "tail -c " + std::to_string(kept_bytes) + " <&3 > \"$(dirname \"$0\")/pictures.raw\"\n"
                    "wait\n"
                    "touch \"$(dirname \"$0\")/ended\"\n");
    std::filesystem::permissions(folder + "ffmpeg", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    path_before = path ? path : "";
    ::setenv("PATH", (folder + ":" + path_before).c_str(), 1);
}

FfmpegStandIn::~FfmpegStandIn() { ::setenv("PATH", path_before.c_str(), 1); }

std::string FfmpegStandIn::arguments() const { return read_text_file(folder + "arguments.txt"); }
std::string FfmpegStandIn::pictures() const { return read_text_file(folder + "pictures.raw"); }
bool FfmpegStandIn::ended() const { return std::filesystem::exists(folder + "ended"); }

}  // namespace host_test
