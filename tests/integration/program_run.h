// Runs the real program in a folder with settings of the test's choosing and collects what
// it printed, its exit code and its frame log.
#pragma once

#include "temp_folder.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    int exit_code = -1;  // the process status, 0..255; -1 when it did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    bool hung = false;   // still running at the deadline, and killed
    long peak_memory_kb = 0;  // its largest resident set
    std::string out;
    std::string err;
};

using Settings = std::vector<std::pair<std::string, std::string>>;

struct RunLimits {
    long file_size = -1;                 // the largest file the program may write (RLIMIT_FSIZE), in bytes; -1 none
    std::chrono::seconds deadline{280};  // a run still going then has hung
};

// A run of the real program that goes on while the test acts on it (sends it a signal).
class RunningProgram {
public:
    RunningProgram(const char* binary, const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const Settings& settings, const RunLimits& limits = {});
    ~RunningProgram();
    pid_t pid() const { return child; }
    // Waits for it to end (killing it at the deadline) and collects what it printed.
    ProgramResult wait();

private:
    pid_t child = -1;
    std::filesystem::path out_file, err_file;
    std::chrono::steady_clock::time_point deadline;
    bool waited = false;
};

// Runs the program in `folder` with the machine headless, the virtual clock, no sound, and
// these MODE13_... settings added. Other MODE13_ settings of the test's own environment and
// any display are left out, so that the run depends on nothing else.
ProgramResult run_program(const std::filesystem::path& folder, const Settings& settings, const RunLimits& limits = {});
// The same for another of the project's programs, with these arguments.
ProgramResult run_binary(const char* binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const Settings& settings, const RunLimits& limits = {});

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

// What a shell command line printed (standard output and error together).
std::string command_output(const std::string& command);
// Whether a program is on the PATH.
bool have(const char* program);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
