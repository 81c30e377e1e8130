// The run-time start-up: checks the settings and brings up the machine before the program
// runs, as the C start-up code of the old platform did before calling main.
#include <cstdio>
#include <string>

#include "host/settings.h"
#include "machine.h"
#include "platform/rtl.h"

namespace {
constexpr int exit_usage = 64;  // a bad setting or input script: the usage code of sysexits
}

int main() {
    std::string error;
    int code = exit_usage;
    if (!machine::load_settings(&error) || !machine::start_machine(&error, &code)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return code;
    }
    exit_program(program_main());
}
