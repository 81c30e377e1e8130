// Debian's ffmpeg as a child process, fed the pictures on one pipe and the sound on another.
// Neither pipe is ever waited on alone: while one is full the other is drained, so that the
// encoder, which reads whichever input it needs next, never waits for the program while the
// program waits for it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace machine::host {

// Where ffmpeg is on the PATH; empty when it is not there.
std::string find_ffmpeg();
// Whether the video MODE13_RECORD names can be made here; false, with the message, when not.
bool can_record_video(const std::string& record, std::string* error);

class FfmpegProcess {
public:
    // Starts ffmpeg with these arguments (without the program name); its inputs "pipe:3"
    // and "pipe:4" are the two pipes. False, with the reason, when it cannot start.
    bool start(const std::string& program, const std::vector<std::string>& arguments, std::string* reason);
    // Queues bytes for input 0 (pictures) or 1 (sound). False once ffmpeg has gone or has
    // taken nothing for ten seconds.
    bool write(int input, const void* bytes, size_t size);
    // Hands over what is queued, closes both inputs and waits for ffmpeg. True when all was
    // taken and ffmpeg ended well.
    bool finish();
    bool running() const { return child > 0; }
    ~FfmpegProcess();

private:
    struct Input {
        int fd = -1;
        std::vector<uint8_t> queued;
        size_t sent = 0;
    };
    // Moves queued bytes into the pipes; with `wait_for` set, until that input holds no more
    // than `limit` bytes.
    bool pump(int wait_for, size_t limit);
    void close_inputs();

    pid_t child = -1;
    Input inputs[2];
    bool failed = false;
};

}  // namespace machine::host
