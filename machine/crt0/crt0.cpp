// The run-time start-up: checks the settings and brings up the machine before the program
// runs, as the C start-up code of the old platform did before calling main.
#include <cstdio>
#include <string>

#include "machine.h"
#include "platform/rtl.h"
#include "settings/settings.h"

int main() {
    std::string error;
    int exit_code = machine::exit_usage;
    if (!machine::load_settings(&error) || !machine::start_machine(&error, &exit_code)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exit_code;
    }
    exit_program(program_main());
}
