// Helpers shared by the host tests: settings from text, scratch files, running a program.
#pragma once

#include <string>

namespace host_test {

// Loads these settings (lines of NAME=value) and starts the machine; headless and the
// virtual clock unless the lines say otherwise.
void start_machine_with(const std::string& settings_lines);

// A fresh empty folder (with a trailing '/'), removed when the test program ends.
std::string scratch_folder(const std::string& name);
void write_text_file(const std::string& path, const std::string& text);
std::string read_text_file(const std::string& path);

struct ProcessResult {
    int exit_code;
    std::string output;  // standard output and standard error together
};
// Runs a shell command line and waits for it.
ProcessResult run_command(const std::string& command);

// A stand-in for ffmpeg, first on the PATH while it lives: it takes what a video recorder
// hands ffmpeg and keeps it in its folder, its arguments one a line in "arguments.txt" and
// the last 15 MB of the pictures as they came in "pictures.raw"; once both its inputs are
// closed it has ended.
class FfmpegStandIn {
public:
    explicit FfmpegStandIn(const std::string& folder);
    ~FfmpegStandIn();
    std::string arguments() const;
    std::string pictures() const;
    bool ended() const;

private:
    std::string folder, path_before;
};

}  // namespace host_test
