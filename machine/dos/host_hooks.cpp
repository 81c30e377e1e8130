// The host's hooks, empty until a host plugs in.
#include "dos/host_hooks.h"

namespace machine::host_hooks {

namespace {
void (*input_poll)() = nullptr;
void (*host_shutdown)() = nullptr;
}  // namespace

void set_input_poll(void (*poll)()) { input_poll = poll; }

void poll_input() {
    if (input_poll) input_poll();
}

void set_shutdown(void (*shut_down)()) { host_shutdown = shut_down; }

void shut_down() {
    if (host_shutdown) host_shutdown();
}

}  // namespace machine::host_hooks
