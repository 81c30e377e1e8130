// Starting the real program as a child process and reading back what it left behind.
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "tiny_disc.h"

extern char** environ;

namespace {

bool is_left_out(const char* entry) {
    return std::strncmp(entry, "MODE13_", 7) == 0 || std::strncmp(entry, "SDL_", 4) == 0 ||
           std::strncmp(entry, "DISPLAY=", 8) == 0 || std::strncmp(entry, "WAYLAND_DISPLAY=", 16) == 0;
}

}  // namespace

std::filesystem::path run_dir() { return MODE13_RUN_DIR; }

std::string read_whole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool content_present() { return std::filesystem::exists(run_dir() / "2gurl01.pcx"); }

std::string disc_for_run(const std::filesystem::path& scratch) {
    std::filesystem::path generated = run_dir() / "mode13.cue";
    if (std::filesystem::exists(generated)) return generated.string();
    return write_tiny_disc(scratch / "disc");
}

ProgramResult run_program(const std::filesystem::path& folder,
                          const std::vector<std::pair<std::string, std::string>>& settings) {
    return run_binary(MODE13_BINARY, {}, folder, settings);
}

ProgramResult run_binary(const char* binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder,
                         const std::vector<std::pair<std::string, std::string>>& settings) {
    std::map<std::string, std::string> chosen = {
        {"MODE13_VIDEO", "headless"}, {"MODE13_CLOCK", "virtual"}, {"MODE13_SOUND", "off"}};
    for (const auto& [name, value] : settings) chosen[name] = value;
    std::vector<std::string> environment;
    auto chosen_here = [&](const char* entry) {
        const char* eq = std::strchr(entry, '=');
        return eq && chosen.count(std::string(entry, eq)) > 0;
    };
    for (char** entry = environ; *entry; ++entry)
        if (!is_left_out(*entry) && !chosen_here(*entry)) environment.emplace_back(*entry);
    for (const auto& [name, value] : chosen) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The program's streams go to this test program's own scratch space: the folder it runs
    // in may be the shared run folder, which parallel test programs use at the same time.
    static int runs = 0;
    std::filesystem::path streams = program_scratch_folder() / "streams";
    std::filesystem::create_directories(streams);
    std::filesystem::path out_file = streams / (std::to_string(++runs) + ".out");
    std::filesystem::path err_file = streams / (std::to_string(runs) + ".err");
    ProgramResult result;
    pid_t child = fork();
    if (child == 0) {
        int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execve(binary, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.out = read_whole(out_file);
    result.err = read_whole(err_file);
    return result;
}

std::vector<LoggedFrame> read_frame_log(const std::filesystem::path& file) {
    std::vector<LoggedFrame> frames;
    std::ifstream in(file);
    LoggedFrame frame;
    while (in >> frame.number >> frame.ticks >> frame.phase >> frame.hash) frames.push_back(frame);
    return frames;
}
