// The host's sound output: an SDL2 audio device that pulls the CD-ROM drive's samples.
// Opened only in a window with the real clock and sound on; otherwise the drive plays
// silently and keeps its position from the clock. The sound libraries' own diagnostics are
// held back unless MODE13_DEBUG=sound.
#include "host/audio.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "dos/cdrom.h"
#include "host/quiet_stderr.h"
#include "settings/settings.h"

namespace machine::host {

namespace {

SDL_AudioDeviceID device = 0;

void pull(void*, Uint8* stream, int length) {
    cdrom::stream_samples(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

// Opens the device that pulls the drive's samples; 0, with SDL's reason, when there is none.
SDL_AudioDeviceID open_device(std::string* reason) {
    QuietStandardError quiet(debug_enabled("sound"));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *reason = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = pull;
    SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (opened == 0) {
        *reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return opened;
}

}  // namespace

void start_audio() {
    stop_audio();
    const Settings& s = settings();
    if (!s.window || s.virtual_clock || !s.sound) return;
    std::string reason;
    device = open_device(&reason);
    if (device == 0) {
        std::fprintf(stderr, "mode13: no sound (%s); the CD plays silently\n", reason.c_str());
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

void stop_audio() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace machine::host
