// Writes the drive's output to a WAVE file with libsndfile, one stretch per presented frame.
#include "host/sound_recorder.h"

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "dos/cdrom.h"
#include "host/presentation.h"

namespace machine::host {

namespace {

SNDFILE* file = nullptr;
int hook_id = 0;

void take_everything_played() {
    int16_t samples[4096 * 2];
    for (;;) {
        size_t frames = cdrom::take_samples(samples, 4096);
        if (frames == 0) return;
        sf_writef_short(file, samples, static_cast<sf_count_t>(frames));
    }
}

}  // namespace

bool start_sound_recorder(const std::string& path, std::string* error) {
    stop_sound_recorder();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        *error = "mode13: cannot write " + path + " (" + sf_strerror(nullptr) + ")";
        return false;
    }
    hook_id = add_frame_hook([](const PresentedFrame&) { take_everything_played(); });
    return true;
}

void stop_sound_recorder() {
    if (!file) return;
    remove_frame_hook(hook_id);
    take_everything_played();
    sf_close(file);
    file = nullptr;
}

}  // namespace machine::host
