// CD audio: the real-mode bridge, the discovery of the CD-ROM drives and the controls that
// play, pause, resume and stop the show's track.
#pragma once

// Discovers the drives, plays track 3 of drive 0 and pauses it at once.
void start_cd_audio();

void play_track(int drive, int track);
void pause_playback(int drive);
void resume_playback(int drive);
void stop_playback(int drive);
