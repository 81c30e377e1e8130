// An X server of our own for the tests of the window, and what it shows.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host_test_support.h"

// An X server of our own on a free display number, ended when the test is over.
class VirtualScreen {
public:
    explicit VirtualScreen(int width = 1024, int height = 768) : width(width), height(height) {}
    const int width, height;

    bool start(std::string* why) {
        int fds[2];
        if (::pipe(fds) != 0) return (*why = "no pipe", false);
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-br", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c;
        while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return (*why = "Xvfb did not start", false);
        name = ":" + number;
        return true;
    }
    ~VirtualScreen() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // The whole screen as RGB bytes, through ImageMagick.
    std::vector<uint8_t> screenshot(const std::string& folder) const {
        std::string png = folder + "screen.png", rgb = folder + "screen.rgb";
        std::vector<uint8_t> pixels;
        auto shot = host_test::run_command("import -display " + name + " -window root png:" + png + " && convert " +
                                           png + " -depth 8 rgb:" + rgb);
        if (shot.exit_code != 0) return pixels;
        std::string bytes = host_test::read_text_file(rgb);
        pixels.assign(bytes.begin(), bytes.end());
        return pixels;
    }
    std::string name;

private:
    pid_t pid = -1;
};
