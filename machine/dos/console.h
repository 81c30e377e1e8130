// The keyboard queue behind the direct console input service, as the machine fills it.
#pragma once

namespace machine::console {

// A character byte (1..255) as DOS gives it.
void push_key(int byte);
// An extended key: a 0 byte, then its PC scan code.
void push_extended_key(int scan_code);

// Empties the queue.
void reset();

}  // namespace machine::console
