// A fresh headless machine with the virtual clock for each in-process show test, with a
// silent disc in its drive.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cdaudio/cdaudio.h"
#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/clock.h"
#include "dos/console.h"
#include "machine.h"
#include "platform/kit2d.h"
#include "settings/settings.h"
#include "temp_folder.h"
#include "tiny_disc.h"

// The test program's disc, written once below its scratch folder.
inline const std::string& test_disc() {
    static const std::string cue = write_tiny_disc(fresh_scratch_folder("disc"));
    return cue;
}

class ShowTestMachine : public ::testing::Test {
protected:
    void SetUp() override { start(""); }
    void TearDown() override { machine::stop_machine(); }

    // Brings the machine up afresh with these settings lines added ("NAME=value\n...").
    static void start(const std::string& extra_settings) {
        std::string error;
        ASSERT_TRUE(
            machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\n"
                                        "MODE13_SOUND=off\nMODE13_DISC=" +
                                            test_disc() + "\n" + extra_settings,
                                        &error))
            << error;
        ASSERT_TRUE(machine::start_machine(&error)) << error;
        open_pointer_device({PointerKind::dos_driver, 0, 0});
        set_pointer_tracking(true);
    }

    // The timeline and shutdown reach drive 0, which start-up finds. A run finds its drives
    // once; so does the test program.
    static void find_cd_drives() {
        static bool found = false;
        if (!found) start_cd_audio();
        found = true;
    }

    // Moves the virtual clock to this many ticks after its start (never backwards).
    static void advance_clock_to_ticks(uint32_t ticks, uint64_t extra_us = 0) {
        machine::clock::wait_until_us(uint64_t(ticks) * 10000 + extra_us);
    }
};
