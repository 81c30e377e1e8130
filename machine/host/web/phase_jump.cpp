// A page has no program to start afresh at another phase (the page starts the show at a phase
// of its own): the jump keys are never read there, and no hand-over comes.
#include "host/phase_jump.h"

namespace machine::host {

namespace {
Handover none;
}

void keep_program_arguments(int, char**) {}
void jump_to_next_phase() {}
void jump_to_previous_phase() {}
void jump_to_start() {}
void take_handover() {}
const Handover& handover() { return none; }
void release_old_window() {}

}  // namespace machine::host
