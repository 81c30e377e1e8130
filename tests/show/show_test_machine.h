// A fresh headless machine with the virtual clock for each in-process show test, and the
// show-wide state the tests touch put back to its load-time values.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "dos/clock.h"
#include "dos/console.h"
#include "host/settings.h"
#include "kit2d/display.h"
#include "kit2d/pointer_driver.h"
#include "machine.h"
#include "platform/kit2d.h"

class ShowTestMachine : public ::testing::Test {
protected:
    void SetUp() override { start(""); }

    // Brings the machine up afresh with these settings lines added ("NAME=value\n...").
    static void start(const std::string& extra_settings) {
        std::string error;
        ASSERT_TRUE(machine::load_settings_from(
            "MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\nMODE13_SOUND=off\n" + extra_settings,
            &error))
            << error;
        ASSERT_TRUE(machine::start_machine(&error)) << error;
        open_pointer_device({PointerKind::dos_driver, 0, 0});
        set_pointer_tracking(true);
    }
    void TearDown() override { machine::stop_machine(); }

    // Moves the virtual clock to this many ticks after its start (never backwards).
    static void advance_clock_to_ticks(uint32_t ticks, uint64_t extra_us = 0) {
        machine::clock::wait_until_us(uint64_t(ticks) * 10000 + extra_us);
    }
};
