// Starts ffmpeg and feeds its two pipes without blocking on either; ends it when it stalls.
#include "host/ffmpeg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "settings/outside_text.h"

extern char** environ;

namespace machine::host {

namespace {
// Past this many queued bytes on an input the program waits for ffmpeg to take some.
constexpr size_t queue_limit = 64 << 20;
// Descriptors of our own above the ones the child is given.
constexpr int first_own_fd = 10;
// An ffmpeg that has failed on its output can stop reading while it waits for an input it
// will never finish; one that is stopped does nothing at all. One that takes nothing, or
// uses no processor time, for this long has stopped.
constexpr auto stalled_after = std::chrono::seconds(10);
// After TERM, the time an ffmpeg has to end before it is killed.
constexpr auto grace_period = std::chrono::seconds(2);
constexpr auto wait_step = std::chrono::milliseconds(5);

// The processor time a process has used so far (user and system, in clock ticks); -1 when
// it cannot be read.
long long processor_time(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The fields after the command name, which is in parentheses and may hold anything.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    long long user = -1, system = -1;
    // State is field 3, user time 14, system time 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) user = std::atoll(field.c_str());
        if (n == 15) system = std::atoll(field.c_str());
    }
    return user < 0 || system < 0 ? -1 : user + system;
}

std::string ending_of(int status) {
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        return "ffmpeg was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) +
               "), so the file is incomplete and may not play";
    }
    return "ffmpeg failed (exit code " + std::to_string(WEXITSTATUS(status)) + "), so the file is incomplete";
}

}  // namespace

std::string find_ffmpeg() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        std::string candidate = folder + "/ffmpeg";
        // A folder may be "executable" too: only a regular file is a program.
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

bool can_record_video(const std::string& record, std::string* error) {
    if (!find_ffmpeg().empty()) return true;
    *error = "mode13: MODE13_RECORD=" + shown_path(record) +
             " needs ffmpeg, which is not installed (Debian's package ffmpeg; not found on the PATH)";
    return false;
}

bool FfmpegProcess::start(const std::string& program, const std::vector<std::string>& arguments, int output,
                          std::string* reason) {
    // A write to a pipe whose reader has gone must fail with EPIPE, not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    // The two inputs, the output, and ffmpeg's standard error.
    int child_ends[4] = {-1, -1, ::fcntl(output, F_DUPFD_CLOEXEC, first_own_fd), -1};
    // Told by the child when it cannot run the program; closed unwritten when it can.
    int exec_failure[2] = {-1, -1};
    auto close_all = [&] {
        for (int* fds : {child_ends, child_ends + 1, child_ends + 2, child_ends + 3, exec_failure, exec_failure + 1}) {
            if (*fds >= 0) ::close(*fds);
            *fds = -1;
        }
    };
    bool made = child_ends[2] >= 0 && ::pipe2(exec_failure, O_CLOEXEC) == 0;
    int said[2];
    if (made && ::pipe2(said, O_CLOEXEC) == 0) {
        child_ends[3] = ::fcntl(said[1], F_DUPFD_CLOEXEC, first_own_fd);
        messages = ::fcntl(said[0], F_DUPFD_CLOEXEC, first_own_fd);
        ::close(said[0]);
        ::close(said[1]);
        ::fcntl(messages, F_SETFL, O_NONBLOCK);
    } else {
        made = false;
    }
    said_something = false;
    for (int i = 0; made && i < 2; ++i) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            made = false;
            break;
        }
        child_ends[i] = ::fcntl(ends[0], F_DUPFD_CLOEXEC, first_own_fd);
        inputs[i].fd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, first_own_fd);
        ::close(ends[0]);
        ::close(ends[1]);
        ::fcntl(inputs[i].fd, F_SETFL, O_NONBLOCK);
        // Larger pipes mean fewer wake-ups for a picture of 192,000 bytes.
        ::fcntl(inputs[i].fd, F_SETPIPE_SZ, 1 << 20);
    }
    if (!made) {
        *reason = std::strerror(errno);
        close_all();
        close_inputs();
        if (messages >= 0) ::close(messages);
        messages = -1;
        return false;
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t parent = ::getpid();
    child = ::fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec. A group of its own, so that the
        // terminal's Ctrl+C reaches the program alone; killed when the program dies.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        ::dup2(child_ends[0], 3);
        ::dup2(child_ends[1], 4);
        ::dup2(child_ends[2], 5);
        ::dup2(child_ends[3], 2);
        ::execve(program.c_str(), argv.data(), environ);
        int error = errno;
        (void)!::write(exec_failure[1], &error, sizeof error);
        ::_exit(127);
    }
    int fork_error = errno;
    if (child > 0) ::setpgid(child, child);
    ::close(exec_failure[1]);
    exec_failure[1] = -1;
    int exec_error = 0;
    if (child > 0) {
        ssize_t got;
        while ((got = ::read(exec_failure[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
        }
        if (got != sizeof exec_error) exec_error = 0;
    }
    close_all();
    if (child < 0 || exec_error != 0) {
        if (child > 0) {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        child = -1;
        close_inputs();
        ::close(messages);
        messages = -1;
        *reason = std::strerror(exec_error != 0 ? exec_error : fork_error);
        return false;
    }
    return true;
}

bool FfmpegProcess::write(int input, const void* bytes, size_t size) {
    if (failed || child <= 0) return false;
    Input& in = inputs[input];
    auto* from = static_cast<const uint8_t*>(bytes);
    in.queued.insert(in.queued.end(), from, from + size);
    return pump(input, queue_limit);
}

bool FfmpegProcess::pump(int wait_for, size_t limit) {
    auto last_taken = std::chrono::steady_clock::now();
    for (;;) {
        pass_on_messages();
        bool progress = false;
        for (Input& in : inputs) {
            while (in.fd >= 0 && in.sent < in.queued.size()) {
                ssize_t n = ::write(in.fd, in.queued.data() + in.sent, in.queued.size() - in.sent);
                if (n > 0) {
                    in.sent += static_cast<size_t>(n);
                    progress = true;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && errno == EAGAIN) break;
                failed = true;  // EPIPE: ffmpeg has gone
                return false;
            }
            if (in.sent == in.queued.size()) {
                in.queued.clear();
                in.sent = 0;
            } else if (in.sent > (1 << 20) && in.sent * 2 > in.queued.size()) {
                // Dropped only once they are the larger part: a large picture (the crt look's
                // 7.7 MB) would otherwise be moved down once for every megabyte the pipe takes.
                in.queued.erase(in.queued.begin(), in.queued.begin() + static_cast<long>(in.sent));
                in.sent = 0;
            }
        }
        if (wait_for < 0 || inputs[wait_for].queued.size() - inputs[wait_for].sent <= limit) return true;
        auto now = std::chrono::steady_clock::now();
        if (progress) {
            last_taken = now;
            continue;
        }
        auto left = stalled_after - (now - last_taken);
        if (left <= std::chrono::steady_clock::duration::zero()) {
            stalled = true;
            failed = true;
            return false;
        }
        // Woken by room in an input, or by something ffmpeg says (which is no progress).
        pollfd waits[3];
        int count = 0;
        for (Input& in : inputs)
            if (in.fd >= 0 && in.sent < in.queued.size()) waits[count++] = {in.fd, POLLOUT, 0};
        int inputs_waited = count;
        if (messages >= 0) waits[count++] = {messages, POLLIN, 0};
        auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
        int ready = ::poll(waits, static_cast<nfds_t>(count), static_cast<int>(wait_ms));
        if (ready < 0 && errno != EINTR) {
            failed = true;
            return false;
        }
        for (int i = 0; i < inputs_waited && ready > 0; ++i)
            if (waits[i].revents & (POLLERR | POLLHUP)) {
                failed = true;
                return false;
            }
    }
}

void FfmpegProcess::pass_on_messages() {
    if (messages < 0) return;
    char text[4096];
    for (;;) {
        ssize_t got = ::read(messages, text, sizeof text);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return;  // nothing more for now
        if (got == 0) {       // ffmpeg and all it started have gone
            ::close(messages);
            messages = -1;
            return;
        }
        said_something = true;
        std::fflush(stderr);
        (void)!::write(2, text, static_cast<size_t>(got));
    }
}

void FfmpegProcess::close_inputs() {
    for (Input& in : inputs) {
        if (in.fd >= 0) ::close(in.fd);
        in = Input{};
    }
}

bool FfmpegProcess::wait_while_working(int* status) {
    long long used = processor_time(child);
    auto last_work = std::chrono::steady_clock::now();
    for (;;) {
        pass_on_messages();
        pid_t ended = ::waitpid(child, status, WNOHANG);
        if (ended == child) return true;
        if (ended < 0 && errno != EINTR) return false;
        std::this_thread::sleep_for(wait_step);
        long long now_used = processor_time(child);
        auto now = std::chrono::steady_clock::now();
        if (now_used != used) {
            used = now_used;
            last_work = now;
        } else if (now - last_work >= stalled_after) {
            return false;
        }
    }
}

void FfmpegProcess::end_child(int* status) {
    // TERM lets ffmpeg close what it can; a stopped one must be continued to see it.
    ::kill(-child, SIGTERM);
    ::kill(-child, SIGCONT);
    auto deadline = std::chrono::steady_clock::now() + grace_period;
    for (;;) {
        // Looked at, not yet collected: until it is, the group's number stays its own.
        siginfo_t info{};
        int seen = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (seen < 0 && errno == EINTR) continue;
        if (seen < 0 || info.si_pid == child || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(wait_step);
    }
    ::kill(-child, SIGKILL);  // what is left of the group, ffmpeg too when it did not end
    while (::waitpid(child, status, 0) < 0 && errno == EINTR) {
    }
}

bool FfmpegProcess::finish(std::string* reason) {
    if (child <= 0) {
        *reason = "ffmpeg is not running";
        return false;
    }
    // Both inputs are emptied together: ffmpeg may need the end of one before it takes the other.
    bool handed_over = !failed;
    while (handed_over && (inputs[0].sent < inputs[0].queued.size() || inputs[1].sent < inputs[1].queued.size())) {
        int waiting = inputs[0].sent < inputs[0].queued.size() ? 0 : 1;
        handed_over = pump(waiting, 0);
    }
    close_inputs();
    int status = 0;
    bool ended_itself = !stalled && wait_while_working(&status);
    if (!ended_itself) end_child(&status);
    child = -1;
    pass_on_messages();
    if (messages >= 0) ::close(messages);
    messages = -1;
    if (stalled) {
        *reason = "ffmpeg took nothing for 10 seconds and was ended, so the file is incomplete";
    } else if (!ended_itself) {
        *reason = "ffmpeg stopped before it finished the file and was ended, so the file is incomplete";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *reason = ending_of(status);
    } else if (!handed_over) {
        *reason = "ffmpeg ended before it took the whole video, so the file is incomplete";
    } else if (said_something) {
        *reason = "ffmpeg reported an error (above), so the file may be incomplete";
    } else {
        return true;
    }
    return false;
}

FfmpegProcess::~FfmpegProcess() {
    if (child > 0) {
        close_inputs();
        int status;
        end_child(&status);
    }
    if (messages >= 0) ::close(messages);
}

}  // namespace machine::host
