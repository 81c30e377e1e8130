// The run-time start-up: reads the command line and the settings, and brings up the machine
// before the program runs, as the C start-up code of the old platform did before calling main.
// The program itself reads no command line: the machine's options are the settings.
#include <cstdio>
#include <string>
#include <vector>

#include "dos/content_folder.h"
#include "dos/journal.h"
#include "dos/lost_output.h"
#include "host/phase_jump.h"
#include "machine.h"
#include "platform/rtl.h"
#include "settings/command_line.h"
#include "settings/help_text.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
    std::string error;
    machine::CommandLine line;
    if (!machine::read_command_line(std::vector<std::string>(argv + (argc > 0), argv + argc), &line, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return machine::exit_usage;
    }
    if (line.help || line.version) {
        std::string text = line.help ? machine::help_text() : machine::version_text(machine::program_build_id());
        bool written = std::fputs(text.c_str(), stdout) >= 0;
        return std::fflush(stdout) == 0 && written ? 0 : machine::exit_lost_output;
    }
    machine::host::take_handover();
    machine::host::keep_program_arguments(argc, argv);
    int exit_code = machine::exit_usage;
    if (!machine::load_settings(line.values, &error) || !machine::content_folder::enter(&error) ||
        !machine::start_machine(&error, &exit_code)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exit_code;
    }
    exit_program(program_main());
}
