// Output that cannot be written (a full disk, a folder that cannot be made, a video encoder
// that fails) is an error of the run: it is said on standard error, naming the file, and the
// run ends with the output error code of sysexits, never with 0 over a short file.
#pragma once

#include <string>

namespace machine {

constexpr int exit_lost_output = 74;

// Says the message; the run's exit code becomes exit_lost_output, whatever the show returns.
void report_lost_output(const std::string& message);
bool output_was_lost();
// A new run starts with nothing lost.
void reset_lost_output();

// Input found wrong only as the run ends (a replayed journal with readings left over): the
// message is said, and the run ends with exit code 64 unless output was lost too.
void report_refused_input(const std::string& message);
// The exit code of a run whose show ends with `code`: 74 after lost output, 64 after
// refused input, else the show's own.
int run_exit_code(int code);

// Says the message, has the host close the machine's outputs and ends the process with the
// code: the run ends before the show does (a journal being written says so).
[[noreturn]] void end_run(int code, const std::string& message);
// The run is ending before its show did (end_run): checks of a whole run are not made.
bool run_ends_early();
// A recording that cannot go on: nothing is gained by running the show to its end.
[[noreturn]] void end_for_lost_output(const std::string& message);

}  // namespace machine
