// The journal: everything the machine hands the show from outside (each clock reading, the
// time of day, each pointer reading, each key read, where the sound output stands when the
// drive starts a play), written down by a live run and read back by a replay, which then
// presents the same frames.
#pragma once

#include <cstdint>
#include <string>

namespace machine {

enum class JournalStream { clock, time_of_day, keys, pointer, drive_output, count };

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

// The run ends before the show does: the journal being written says so, and its replay ends
// where its readings do, as a whole run (rather than refusing a journal that ends early).
void note_run_cut_short();

// A reading handed to the show: written down while journaling, replaced by the journal's
// next one while replaying, passed through otherwise. A run that SIGINT or SIGTERM stops
// ends here, before the reading (run_signals.h). Only readings on the machine's own
// thread count; the sound device's thread reads the clock for itself.
uint64_t journal_value(JournalStream stream, uint64_t live_value);

}  // namespace machine
