// Shared set-up of the CD audio tests.
#include "cd_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cdaudio/cdaudio.h"
#include "dos/cdrom.h"
#include "dos/clock.h"
#include "dos/dos_devices.h"
#include "dos/rtl_state.h"
#include "platform/rtl.h"
#include "settings/settings.h"
#include "temp_folder.h"
#include "test_disc.h"

// Brings the emulated machine and the CD code's globals back to program start, reads back which
// requests the driver logged, and runs code that may end the process in a forked child. start_cd
// has to be called inside a running test, because the scratch folder of its disc is named after
// that test.
void start_cd(const std::vector<uint32_t>& track_sectors, const std::string& settings_lines) {
    std::string disc_line;
    if (settings_lines.find("MODE13_DISC=") == std::string::npos) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        disc_line = "MODE13_DISC=" + write_test_disc(fresh_scratch_folder(name), track_sectors) + "\n";
    }
    std::string error;
    machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\n" + disc_line + settings_lines, &error);
    machine::clock::start(true);
    machine::rtl::reset();
    machine::dos::reset_devices();
    machine::cdrom::reset_output();
    // The lists live until the program ends; between the tests' runs they are released here.
    heap_release(cd_device_list);
    heap_release(cd_drive_letters);
    // With the pointers cleared as well, the next start_cd cannot release the same lists twice.
    cd_drive_count = 0;
    cd_device_list = nullptr;
    cd_drive_letters = nullptr;
    disc_info = DiscInfo{};
    for (TrackRecord& entry : track_table) entry = TrackRecord{};
    toc_valid = 0;
}

std::vector<uint8_t> received_commands() {
    std::vector<uint8_t> commands;
    // Byte 2 of a request header is its command code.
    for (const auto& r : machine::cdrom::request_log()) commands.push_back(r.bytes[2]);
    return commands;
}

std::vector<uint8_t> received_control_codes() {
    std::vector<uint8_t> codes;
    for (const auto& r : machine::cdrom::request_log())
        if (!r.control_block.empty()) codes.push_back(r.control_block[0]);
    return codes;
}

void forget_received() { machine::cdrom::clear_request_log(); }

ChildResult run_in_child(const std::function<void()>& body) {
    // Output still buffered at the fork would be written by both processes.
    std::fflush(nullptr);
    // The child's standard error goes to a file of a folder of its own.
    TempFolder folder("mode13-cd-child");
    const std::string path = folder.file("stderr");
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildResult result;
    pid_t child = fork();
    if (child == 0) {
        dup2(file, 2);
        body();
        std::fflush(nullptr);
        // Leaves without the parent's exit handlers or the rest of the test run, which is why the
        // streams are flushed by hand.
        _exit(0);
    }
    int status = 0;
    // A failed fork or a child killed by a signal leaves the exit code at -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.err = text.str();
    close(file);
    return result;
}
