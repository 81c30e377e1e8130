// The journal: everything the machine hands the show from outside (each clock reading, the
// time of day, each pointer reading, each key read, where the sound output stands when the
// drive starts a play) and the phase the run was shown from, written down by a live run and
// read back by a replay, which then presents the same frames.
#pragma once

#include <cstdint>
#include <string>

namespace machine {

enum class JournalStream { clock, time_of_day, keys, pointer, drive_output, start_phase, count };

// The program's build, as journals name it (and --version says).
const char* program_build_id();

// Starts writing down the readings of this run into the file, which is written when the run
// ends. False, with a message, when the file cannot be made.
bool start_journal(const std::string& path, std::string* error);
// Reads a journal to replay. False, with a message, when it cannot be read, is damaged, or
// was written by another version of the program or with other settings.
bool start_replay(const std::string& path, std::string* error);
// Writes the journal being kept (false, with the lost output reported, when it cannot be
// written) and forgets the journal or replay.
bool stop_journal();

bool journaling();
bool replaying();

// A reading handed to the show: written down while journaling, replaced by the journal's
// next one while replaying, passed through otherwise. Only readings on the machine's own
// thread count; the sound device's thread reads the clock for itself.
uint64_t journal_value(JournalStream stream, uint64_t live_value);

}  // namespace machine
