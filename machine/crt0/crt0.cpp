// The run-time start-up: checks the settings and brings up the machine before the program
// runs, as the C start-up code of the old platform did before calling main.
#include <cstdio>
#include <string>

#include "machine.h"
#include "platform/rtl.h"
#include "settings/settings.h"

namespace {
constexpr int exit_usage = 64;  // a bad setting or input script: the usage code of sysexits
}

int main() {
    std::string error;
    if (!machine::load_settings(&error) || !machine::start_machine(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exit_usage;
    }
    exit_program(program_main());
}
