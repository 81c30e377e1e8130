// Lost output ends the run with its own exit code.
#include "dos/lost_output.h"

#include <cstdio>
#include <cstdlib>

#include "dos/host_hooks.h"
#include "dos/run_signals.h"
#include "machine.h"

namespace machine {

namespace {
bool lost = false;
bool refused = false;
bool ending_early = false;
}  // namespace

void report_lost_output(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    lost = true;
}

bool output_was_lost() { return lost; }

void reset_lost_output() { lost = refused = ending_early = false; }

void report_refused_input(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    refused = true;
}

int run_exit_code(int code) { return lost ? exit_lost_output : refused ? exit_usage : code; }

bool run_ends_early() { return ending_early; }

void end_run(int code, const std::string& message) {
    ending_early = true;
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    run_signals::note_run_ending();
    // Closing the other outputs may find more lost output; the code stays the one given.
    host_hooks::shut_down();
    std::fflush(stdout);
    std::exit(code);
}

void end_for_lost_output(const std::string& message) {
    lost = true;
    end_run(exit_lost_output, message);
}

}  // namespace machine
