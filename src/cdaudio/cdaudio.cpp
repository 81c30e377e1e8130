// CD audio controls (being written).
#include "cdaudio/cdaudio.h"

void start_cd_audio() {}
void play_track(int, int) {}
void pause_playback(int) {}
void resume_playback(int) {}
void stop_playback(int) {}
