// The signals that end a run from outside. SIGINT (Ctrl+C) and SIGTERM end it as if the show
// had ended there: at the next reading the machine would hand the show, the outputs are
// closed as at any end (a video finished, a WAVE header written, the journal written), and
// the program exits with 128 plus the signal's number, 130 or 143. A second one while that
// goes on ends the program at once. SIGXFSZ (a file past the size limit) is ignored, so that
// the write fails instead and is reported as lost output.
#pragma once

namespace machine::run_signals {

// From now on, on this thread (the machine's).
void catch_signals();
// On the machine's thread, once SIGINT or SIGTERM has come: ends the run. Elsewhere, or once
// the run is ending anyway, nothing.
void act_on_caught_signal();
// The run is ending (the outputs are being closed): a signal now changes nothing, a second
// one ends the program at once.
void note_run_ending();

}  // namespace machine::run_signals
