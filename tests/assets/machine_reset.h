// Puts the run-time library and the clock back to program start under the given settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dos/clock.h"
#include "dos/rtl_state.h"
#include "settings/settings.h"

inline void restart_machine(const std::string& environment = "") {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from(environment, &error)) << error;
    machine::clock::start(true);
    machine::rtl::reset();
}
