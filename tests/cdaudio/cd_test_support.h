// Shared set-up of the CD audio tests: the machine's DOS side at program start with a test
// disc in the drive, the show's CD state cleared, and a child process for the fatal paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Settings lines as the environment would give them; a test disc of these track lengths
// (in sectors) goes in the drive unless the settings name their own disc.
void start_cd(const std::vector<uint32_t>& track_sectors, const std::string& settings_lines = "");

// The command codes of the requests the driver received, in order.
std::vector<uint8_t> received_commands();
// The control codes of the IOCTL input requests received, in order.
std::vector<uint8_t> received_control_codes();
void forget_received();

struct ChildResult {
    int exit_code = -1;
    std::string err;
};
// Runs `body` in a child process and gives its exit code (0 if it returned) and what it
// wrote to standard error.
ChildResult run_in_child(const std::function<void()>& body);
