// Holds back what libraries print on standard error while they probe for a device (ALSA
// prints a dozen lines when there is no sound card, the Wayland client one when there is no
// display); the machine then says in one line of its own what it found.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace machine::host {

class QuietStandardError {
public:
    // Does nothing when `let_through` is set (MODE13_DEBUG names the area).
    explicit QuietStandardError(bool let_through) {
        if (let_through) return;
        std::fflush(stderr);
        int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        saved = ::dup(STDERR_FILENO);
        if (saved >= 0) ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }
    ~QuietStandardError() {
        if (saved < 0) return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved = -1;
};

}  // namespace machine::host
