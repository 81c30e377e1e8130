// The program's entry point: start-up, the whole show, shutdown.
#include "platform/rtl.h"
#include "show/show.h"

int program_main() {
    start_up();
    run_show_timeline();
    shut_down();
    return 0;
}
