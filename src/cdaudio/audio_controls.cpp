// The controls the show uses: play a whole track, pause, resume and stop.
#include "cdaudio/cdaudio.h"

namespace {

// The audio status read that every control begins with.
struct AudioState {
    uint16_t status;
    uint32_t start;
    uint32_t end;
    bool has_range() const { return start != end; }
    bool paused() const { return (status & audio_paused) != 0; }
};

AudioState audio_state(int drive) {
    AudioState state;
    read_audio_status(drive, &state.status, &state.start, &state.end);
    return state;
}

}  // namespace

void play_track(int drive, int track) {
    if (!audio_state(drive).paused()) stop_audio(drive);
    if (!toc_valid) read_toc(drive);
    if (track < disc_info.lowest_track || track > disc_info.highest_track || track > 99) return;
    int32_t frames = redbook_to_frames(track_table[track + 1].start) - redbook_to_frames(track_table[track].start);
    // A table whose next entry does not lie after this track's start gives nothing to play.
    if (frames <= 0) return;
    play_audio(drive, track_table[track].start, frames, 1);
}

void pause_playback(int drive) {
    AudioState state = audio_state(drive);
    if (!state.has_range() || state.paused()) return;
    stop_audio(drive);
}

void resume_playback(int drive) {
    AudioState state = audio_state(drive);
    if (!state.has_range()) return;
    if (state.paused()) resume_audio(drive);
}

void stop_playback(int drive) {
    AudioState state = audio_state(drive);
    if (!state.has_range()) return;
    if (!state.paused()) stop_audio(drive);
    stop_audio(drive);
}
