// Writes the drive's output to a WAVE file with libsndfile, one stretch per presented frame.
#include "host/sound_recorder.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "dos/cdrom.h"
#include "dos/clock.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "host/presentation.h"
#include "settings/outside_text.h"

namespace machine::host {

namespace {

constexpr uint64_t sample_rate = 44100;

SNDFILE* file = nullptr;
int file_descriptor = -1;  // the file's, closed here after the library is done with it
std::string file_path;
uint64_t written_until = 0;  // clock frame
int hook_id = 0;
int write_error = 0;  // errno of the write that failed

bool write_until(uint64_t until) {
    int16_t samples[4096 * 2];
    while (written_until < until) {
        auto frames = static_cast<size_t>(std::min<uint64_t>(4096, until - written_until));
        cdrom::read_output(written_until, samples, frames);
        errno = 0;
        if (sf_writef_short(file, samples, static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames)) {
            write_error = errno;
            return false;
        }
        written_until += frames;
    }
    return true;
}

void close_descriptor() {
    if (file_descriptor >= 0) ::close(file_descriptor);
    file_descriptor = -1;
}

std::string lost_message() {
    return "mode13: cannot write " + shown_path(file_path) + " (" + write_failure(write_error) + ")";
}

}  // namespace

uint64_t sound_frame_at(uint64_t us) { return us * sample_rate / 1000000; }

bool start_sound_recorder(const std::string& path, uint64_t from_us, std::string* error) {
    stop_sound_recorder();
    SF_INFO info{};
    info.samplerate = static_cast<int>(sample_rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::string why;
    file_descriptor = open_output_file(path, OutputCreation::replace, &why);
    file = file_descriptor < 0 ? nullptr : sf_open_fd(file_descriptor, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        if (file_descriptor >= 0) why = sf_strerror(nullptr);
        close_descriptor();
        *error = "mode13: cannot write " + shown_path(path) + " (" + why + ")";
        return false;
    }
    file_path = path;
    write_error = 0;
    written_until = sound_frame_at(from_us);
    hook_id = add_frame_hook([](const PresentedFrame& frame) {
        if (write_until(sound_frame_at(frame.us))) return;
        remove_frame_hook(hook_id);
        sf_close(file);
        file = nullptr;
        close_descriptor();
        end_for_lost_output(lost_message());
    });
    return true;
}

void restart_sound_recorder_at(uint64_t from_us) { written_until = sound_frame_at(from_us); }

void stop_sound_recorder() {
    if (!file) return;
    remove_frame_hook(hook_id);
    bool written = write_until(sound_frame_at(clock::host_now_us()));
    // Closing writes the header's sizes: a failure there leaves a file that lies about its length.
    errno = 0;
    if (sf_close(file) != 0 && written) {
        written = false;
        write_error = errno;
    }
    file = nullptr;
    if (::close(file_descriptor) != 0 && written) {
        written = false;
        write_error = errno;
    }
    file_descriptor = -1;
    if (!written) report_lost_output(lost_message());
}

}  // namespace machine::host
