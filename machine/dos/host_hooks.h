// What the host that runs the machine plugs into the layers below it, so that they never
// call the host themselves and another host (a browser build) can take its place: the poll
// that brings the keyboard queue and the pointer up to date before every key and pointer
// read (window events, the input script's due events), and the host's shutdown at the
// program's exit. Until a host plugs in, both do nothing.
#pragma once

namespace machine::host_hooks {

void set_input_poll(void (*poll)());
void poll_input();

void set_shutdown(void (*shut_down)());
void shut_down();

}  // namespace machine::host_hooks
