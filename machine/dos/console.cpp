// The keyboard as the direct console input service (int 21h, AH = 06h, DL = FFh) gives it:
// one byte at a time, without waiting.
#include "dos/console.h"

#include <deque>

#include "dos/host_hooks.h"
#include "platform/dos.h"

namespace machine::console {

namespace {
std::deque<unsigned char> waiting_bytes;
}  // namespace

void push_key(int byte) { waiting_bytes.push_back(static_cast<unsigned char>(byte)); }

void push_extended_key(int scan_code) {
    waiting_bytes.push_back(0);
    waiting_bytes.push_back(static_cast<unsigned char>(scan_code));
}

void reset() { waiting_bytes.clear(); }

}  // namespace machine::console

namespace {
int next_waiting_byte() {
    using machine::console::waiting_bytes;
    if (waiting_bytes.empty()) return -1;
    int byte = waiting_bytes.front();
    waiting_bytes.pop_front();
    return byte;
}
}  // namespace

int direct_console_input() {
    machine::host_hooks::poll_input();
    return next_waiting_byte();
}
