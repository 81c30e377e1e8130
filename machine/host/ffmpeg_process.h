// Debian's ffmpeg as a child process, fed the pictures on one pipe and the sound on another.
// Neither pipe is ever waited on alone: while one is full the other is drained, so that the
// encoder, which reads whichever input it needs next, never waits for the program while the
// program waits for it. An ffmpeg that stops (it takes nothing, or never finishes its file)
// is ended, and it never outlives the program: it runs in a process group of its own, so that
// a Ctrl+C meant for the program reaches the program alone, and dies with the program. What
// it says (it is told to say errors only) is passed on to standard error; an ffmpeg that
// said anything has not made its file whole, whatever its exit code (it exits with 0 when
// it cannot write the end of its file).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace machine::host {

// Where ffmpeg is on the PATH, as the shell finds it: the first regular file named ffmpeg
// that may be run; empty when there is none.
std::string find_ffmpeg();
// Whether the video MODE13_RECORD names can be made here; false, with the message, when not.
bool can_record_video(const std::string& record, std::string* error);

class FfmpegProcess {
public:
    // The name under which ffmpeg writes the descriptor handed to start(): the file itself,
    // whatever its name says, so that ffmpeg writes exactly the file the machine opened.
    static constexpr const char* output_name = "file:/proc/self/fd/5";

    // Starts ffmpeg with these arguments (without the program name); its inputs "pipe:3"
    // and "pipe:4" are the two pipes, and `output`, a descriptor open for writing, is its
    // output_name. False, with the reason, when it cannot start.
    bool start(const std::string& program, const std::vector<std::string>& arguments, int output, std::string* reason);
    // Queues bytes for input 0 (pictures) or 1 (sound). False once ffmpeg has gone or has
    // taken nothing for ten seconds.
    bool write(int input, const void* bytes, size_t size);
    // Hands over what is queued, closes both inputs and waits for ffmpeg to finish its file
    // (as long as it keeps working at it). True when all was taken and ffmpeg ended well;
    // else false, with the reason (saying when the file is incomplete).
    bool finish(std::string* reason);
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
    // Passes on what ffmpeg has said so far.
    void pass_on_messages();
    // Waits for ffmpeg to end while it works (uses processor time); false when it stops.
    bool wait_while_working(int* status);
    // Ends ffmpeg's process group: TERM, then KILL after a grace period.
    void end_child(int* status);

    pid_t child = -1;
    Input inputs[2];
    bool failed = false;
    bool stalled = false;  // took nothing for the stall period
    int messages = -1;     // ffmpeg's standard error
    bool said_something = false;
};

}  // namespace machine::host
