// Starting the real program as a child process and reading back what it left behind.
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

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

ProgramResult run_program(const std::filesystem::path& folder, const Settings& settings, const RunLimits& limits) {
    return run_binary(MODE13_BINARY, {}, folder, settings, limits);
}

ProgramResult run_binary(const char* binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const Settings& settings, const RunLimits& limits) {
    return RunningProgram(binary, arguments, folder, settings, limits).wait();
}

RunningProgram::RunningProgram(const char* binary, const std::vector<std::string>& arguments,
                               const std::filesystem::path& folder, const Settings& settings, const RunLimits& limits) {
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
    out_file = streams / (std::to_string(++runs) + ".out");
    err_file = streams / (std::to_string(runs) + ".err");
    deadline = std::chrono::steady_clock::now() + limits.deadline;
    child = fork();
    if (child == 0) {
        int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        if (limits.file_size >= 0) {
            rlimit size{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        execve(binary, argv.data(), envp.data());
        _exit(127);
    }
}

RunningProgram::~RunningProgram() {
    if (child > 0 && !waited) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

ProgramResult RunningProgram::wait() {
    ProgramResult result;
    int status = 0;
    bool ended = false;
    rusage used{};
    while (child > 0 && !ended) {
        pid_t got = wait4(child, &status, WNOHANG, &used);
        ended = got == child || (got < 0 && errno != EINTR);
        if (ended) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            result.hung = true;
            kill(child, SIGKILL);
            wait4(child, &status, 0, &used);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waited = true;
    if (!result.hung && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (!result.hung && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peak_memory_kb = used.ru_maxrss;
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

std::string command_output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

bool have(const char* program) {
    return command_output(std::string("command -v ") + program).find('/') != std::string::npos;
}

std::string read_file(const std::filesystem::path& path) { return read_whole(path); }

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
