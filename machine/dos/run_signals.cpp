// SIGINT and SIGTERM caught and acted on where the run can stop cleanly.
#include "dos/run_signals.h"

#include <csignal>
#include <string>
#include <thread>

#include "dos/lost_output.h"

namespace machine::run_signals {

namespace {

volatile std::sig_atomic_t caught = 0;
bool acting = false;
std::thread::id machine_thread;

void on_signal(int signal) {
    if (caught != 0) {
        // A second one: the program ends at once, as it would without the handler.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    caught = signal;
}

}  // namespace

void catch_signals() {
    machine_thread = std::this_thread::get_id();
    acting = false;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on, as they would without the handler.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

void note_run_ending() { acting = true; }

void act_on_caught_signal() {
    if (caught == 0 || acting || std::this_thread::get_id() != machine_thread) return;
    acting = true;
    int signal = caught;
    end_run(128 + signal, std::string("mode13: stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
}

}  // namespace machine::run_signals
