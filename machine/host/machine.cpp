// Bringing the machine up and down around the program.
#include "machine.h"

#include "dos/clock.h"
#include "host/audio.h"
#include "host/settings.h"

namespace machine {

bool start_machine(std::string* /*error*/) {
    clock::start(settings().virtual_clock);
    return true;
}

void stop_machine() {}

}  // namespace machine
