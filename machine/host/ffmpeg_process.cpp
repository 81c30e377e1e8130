// Starts ffmpeg with posix_spawn and feeds its two pipes without blocking on either.
#include "host/ffmpeg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "settings/outside_text.h"

extern char** environ;

namespace machine::host {

namespace {
// Past this many queued bytes on an input the program waits for ffmpeg to take some.
constexpr size_t queue_limit = 64 << 20;
// Descriptors of our own above the ones the child is given.
constexpr int first_own_fd = 10;
// An ffmpeg that has failed on its output can stop reading while it waits for an input it
// will never finish: one that takes nothing for this long has stopped.
constexpr int stalled_after_ms = 10000;
}  // namespace

std::string find_ffmpeg() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        std::string candidate = folder + "/ffmpeg";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

bool can_record_video(const std::string& record, std::string* error) {
    if (!find_ffmpeg().empty()) return true;
    *error = "mode13: MODE13_RECORD=" + shown_path(record) +
             " needs ffmpeg, which is not installed (Debian's package ffmpeg; not found on the PATH)";
    return false;
}

bool FfmpegProcess::start(const std::string& program, const std::vector<std::string>& arguments, std::string* reason) {
    // A write to a pipe whose reader has gone must fail with EPIPE, not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    int child_ends[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            *reason = std::strerror(errno);
            return false;
        }
        child_ends[i] = ::fcntl(ends[0], F_DUPFD_CLOEXEC, first_own_fd);
        inputs[i].fd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, first_own_fd);
        ::close(ends[0]);
        ::close(ends[1]);
        ::fcntl(inputs[i].fd, F_SETFL, O_NONBLOCK);
        // Larger pipes mean fewer wake-ups for a picture of 192,000 bytes.
        ::fcntl(inputs[i].fd, F_SETPIPE_SZ, 1 << 20);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, child_ends[0], 3);
    posix_spawn_file_actions_adddup2(&actions, child_ends[1], 4);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(child_ends[0]);
    ::close(child_ends[1]);
    if (spawned != 0) {
        child = -1;
        close_inputs();
        *reason = std::strerror(spawned);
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
    for (;;) {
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
            } else if (in.sent > (1 << 20)) {
                in.queued.erase(in.queued.begin(), in.queued.begin() + static_cast<long>(in.sent));
                in.sent = 0;
            }
        }
        if (wait_for < 0 || inputs[wait_for].queued.size() - inputs[wait_for].sent <= limit) return true;
        if (progress) continue;
        pollfd waits[2];
        int count = 0;
        for (Input& in : inputs)
            if (in.fd >= 0 && in.sent < in.queued.size()) waits[count++] = {in.fd, POLLOUT, 0};
        int ready = ::poll(waits, static_cast<nfds_t>(count), stalled_after_ms);
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            failed = true;
            return false;
        }
        for (int i = 0; i < count; ++i)
            if (waits[i].revents & (POLLERR | POLLHUP)) {
                failed = true;
                return false;
            }
    }
}

void FfmpegProcess::close_inputs() {
    for (Input& in : inputs) {
        if (in.fd >= 0) ::close(in.fd);
        in = Input{};
    }
}

bool FfmpegProcess::finish() {
    if (child <= 0) return false;
    // Both inputs are emptied together: ffmpeg may need the end of one before it takes the other.
    bool ok = !failed;
    while (ok && (inputs[0].sent < inputs[0].queued.size() || inputs[1].sent < inputs[1].queued.size())) {
        int waiting = inputs[0].sent < inputs[0].queued.size() ? 0 : 1;
        ok = pump(waiting, 0);
    }
    close_inputs();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FfmpegProcess::~FfmpegProcess() {
    if (child > 0) {
        close_inputs();
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
}

}  // namespace machine::host
