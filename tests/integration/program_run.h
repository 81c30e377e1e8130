// Runs the real program in a folder with settings of the test's choosing and collects what
// it printed, its exit code and its frame log.
#pragma once

#include "temp_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    int exit_code = -1;  // the process status, 0..255; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program in `folder` with the machine headless, the virtual clock, no sound, and
// these MODE13_... settings added. Other MODE13_ settings of the test's own environment and
// any display are left out, so that the run depends on nothing else.
ProgramResult run_program(const std::filesystem::path& folder,
                          const std::vector<std::pair<std::string, std::string>>& settings);
// The same for another of the project's programs, with these arguments.
ProgramResult run_binary(const char* binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder,
                         const std::vector<std::pair<std::string, std::string>>& settings);

struct LoggedFrame {
    uint64_t number;
    uint32_t ticks;
    int phase;
    std::string hash;
};
std::vector<LoggedFrame> read_frame_log(const std::filesystem::path& file);
// A file's bytes; empty when it cannot be read.
std::string read_whole(const std::filesystem::path& file);


// The content folder is usable when the generator has filled it (the animation frames are
// the first files whose absence ends start-up).
bool content_present();
std::filesystem::path run_dir();

// The disc to play: the generated one when there, else a small silent disc written into
// `scratch`.
std::string disc_for_run(const std::filesystem::path& scratch);
