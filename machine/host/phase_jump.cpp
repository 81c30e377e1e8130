// A jump: the outputs are finished, a child process keeps the old window's connection to the
// display open (so that the window stays on the screen), and the program starts itself again
// with the start phase; the new program ends the child once its own window shows.
#include "host/phase_jump.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dos/clock.h"
#include "dos/lost_output.h"
#include "dos/rtl_state.h"
#include "host/look.h"
#include "host/window.h"
#include "machine.h"
#include "settings/settings.h"

namespace machine::host {

namespace {

constexpr int show_phases = 34;
constexpr const char* handover_variable = "MODE13_HANDOVER";
// The holder lets the old window go after this long whatever happens: no fast run is as long.
constexpr int holder_deadline_ms = 30000;

std::vector<std::string> program_arguments;
// The folder the program was started in: the fresh start is made there, so that the names its
// arguments and settings give are taken from where they were meant.
std::string started_in;
Handover given_handover;

std::string time_text(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return text;
}

// Every descriptor above the standard three is closed by the coming exec.
void close_all_on_exec() {
    std::error_code error;
    std::vector<int> open;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error))
        open.push_back(std::atoi(entry->path().filename().c_str()));
    for (int fd : open)
        if (fd > 2) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The child that keeps the old window: it only waits, on calls that are safe after a fork.
[[noreturn]] void hold_old_window(int release_end) {
    pollfd wait{release_end, POLLIN, 0};
    ::poll(&wait, 1, holder_deadline_ms);
    ::_exit(0);
}

void restart_at(int phase) {
    if (program_arguments.empty() || !window_is_open()) return;
    // A recording of frames is the record of one run: a fresh start would begin it again.
    if (!settings().record.empty()) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "mode13: Page Down, Page Up and Home do nothing while MODE13_RECORD records\n");
        told = true;
        return;
    }
    Handover h;
    window_geometry(&h.x, &h.y, &h.width, &h.height, &h.fullscreen);
    // The look F9 chose goes on too.
    std::vector<std::string> arguments =
        restart_arguments(program_arguments, clock::start_time_of_day(), phase, current_look() == Look::crt);

    // What the run has written so far is finished here: the frame log goes on from it.
    stop_machine_keeping_window();
    if (output_was_lost()) {
        close_window();
        std::exit(exit_lost_output);
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) end_run(71, std::string("mode13: cannot go to another phase: ") + std::strerror(errno));
    std::fflush(nullptr);
    pid_t holder = ::fork();
    if (holder < 0) end_run(71, std::string("mode13: cannot go to another phase: ") + std::strerror(errno));
    if (holder == 0) {
        ::close(ends[1]);
        hold_old_window(ends[0]);
    }
    ::close(ends[0]);
    // The new program gets nothing of this one's but the release end of the pipe.
    close_all_on_exec();
    ::fcntl(ends[1], F_SETFD, 0);
    char value[96];
    std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d,%d,%d", ends[1], static_cast<int>(holder), h.x, h.y, h.width,
                  h.height, h.fullscreen ? 1 : 0);
    ::setenv(handover_variable, value, 1);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int failed = ::chdir(started_in.c_str()) == 0 ? 0 : errno;
    if (failed == 0) {
        ::execv("/proc/self/exe", argv.data());
        failed = errno;
    }
    ::unsetenv(handover_variable);
    end_run(71, std::string("mode13: cannot go to another phase: ") + std::strerror(failed));
}

}  // namespace

void keep_program_arguments(int argc, char** argv) {
    std::error_code error;
    started_in = std::filesystem::current_path(error).string();
    if (!error) program_arguments.assign(argv, argv + argc);
    // Started again through /proc/self/exe, the program would be known as "exe" to ps, top
    // and pkill: it takes back the name it was started by.
    if (given_handover.given && argc > 0)
        ::prctl(PR_SET_NAME, std::filesystem::path(argv[0]).filename().string().substr(0, 15).c_str());
}

std::vector<std::string> restart_arguments(const std::vector<std::string>& arguments, int time_of_day, int phase,
                                           bool crt_look) {
    // These replace the same options of an earlier jump, or the user's, which they would
    // overrule anyway, so that the arguments do not grow with every jump. (No option takes a
    // value beginning with "--" as a word of its own, so each of these is an option.)
    auto replaced = [](const std::string& a) {
        return a.starts_with("--time=") || a.starts_with("--start-phase=") || a.starts_with("--look=");
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < arguments.size(); ++i)
        if (i == 0 || !replaced(arguments[i])) out.push_back(arguments[i]);
    out.push_back("--time=" + time_text(time_of_day));
    out.push_back("--start-phase=" + (phase > 0 ? std::to_string(phase) : std::string()));
    out.push_back(crt_look ? "--look=crt" : "--look=sharp");
    return out;
}

void jump_to_next_phase() {
    int phase = rtl::show_phase();
    if (phase < show_phases) restart_at(phase + 1);
}

void jump_to_previous_phase() {
    int phase = rtl::show_phase();
    restart_at(phase > 1 ? phase - 1 : 0);
}

void jump_to_start() { restart_at(0); }

void take_handover() {
    const char* value = std::getenv(handover_variable);
    if (!value) return;
    Handover h;
    int fullscreen = 0;
    // Only the write end of a pipe is taken for the release: a stray value in the environment
    // must not have the program close a descriptor of its own.
    struct stat kind {};
    if (std::sscanf(value, "%d,%d,%d,%d,%d,%d,%d", &h.release_fd, &h.holder, &h.x, &h.y, &h.width, &h.height,
                    &fullscreen) == 7 &&
        h.release_fd > 2 && ::fstat(h.release_fd, &kind) == 0 && S_ISFIFO(kind.st_mode) &&
        (::fcntl(h.release_fd, F_GETFL) & O_ACCMODE) == O_WRONLY && ::fcntl(h.release_fd, F_SETFD, FD_CLOEXEC) == 0) {
        h.given = true;
        h.fullscreen = fullscreen != 0;
        given_handover = h;
    }
    ::unsetenv(handover_variable);
}

const Handover& handover() { return given_handover; }

void release_old_window() {
    if (given_handover.release_fd < 0) return;
    ::close(given_handover.release_fd);
    given_handover.release_fd = -1;
    if (given_handover.holder > 0) ::waitpid(given_handover.holder, nullptr, 0);
    given_handover.holder = -1;
}

}  // namespace machine::host
