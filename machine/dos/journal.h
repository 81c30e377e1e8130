// The journal: everything the machine hands the show from outside (each clock reading, the
// time of day, each pointer reading, each key read, where the sound output stands when the
// drive starts a play) and the phase the run was shown from, written down by a live run and
// read back by a replay, which then presents the same frames.
//
// A journal is a file people pass around, so a replay takes nothing on trust: it reads at
// most journal_size_limit bytes from a regular file, and refuses a journal whose readings no
// live run can make (a pointer outside the screen, a clock that goes back or runs past the
// longest show, more readings than a run of the show makes). A live run checks its own
// journal the same way before writing it, so that what it writes can be replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace machine {

enum class JournalStream { clock, time_of_day, keys, pointer, drive_output, start_phase, count };

// The program's build, as journals name it (and --version says).
const char* program_build_id();

// Larger than the journal of any paced run of the whole show (about 0.5 MB at 70 Hz, some
// 7 MB at 1000 Hz on the real clock).
constexpr size_t journal_size_limit = 16 << 20;

// A pointer reading as the journal keeps it: x, y and the held buttons. The pointer is
// confined to the 320 x 200 screen and has two buttons.
constexpr int journal_pointer_width = 320;
constexpr int journal_pointer_height = 200;
uint64_t pointer_reading(int x, int y, int buttons);
void pointer_from_reading(uint64_t reading, int* x, int* y, int* buttons);

// Starts writing down the readings of this run into the file, which is written when the run
// ends. False, with a message, when the file cannot be made.
bool start_journal(const std::string& path, std::string* error);
// Reads a journal to replay. False, with a message, when it cannot be read, is damaged, was
// written by another version of the program or with other settings, or holds readings no run
// of the program makes.
bool start_replay(const std::string& path, std::string* error);
// Writes the journal being kept (false, with the lost output reported, when it cannot be
// written) and forgets the journal or replay. A replay whose show ran to its end with
// readings left over is reported as refused input (exit code 64).
bool stop_journal();

bool journaling();
bool replaying();

// A reading handed to the show: written down while journaling, replaced by the journal's
// next one while replaying, passed through otherwise. A run that SIGINT or SIGTERM stops
// ends here, before the reading (run_signals.h). Only readings on the machine's own
// thread count; the sound device's thread reads the clock for itself.
uint64_t journal_value(JournalStream stream, uint64_t live_value);

}  // namespace machine
