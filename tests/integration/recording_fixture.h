// The tests of recordings and other outputs: each in a scratch folder of its own, the real
// program run in the content folder with the generated disc (or a tiny silent one).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "program_run.h"

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
        scratch = fresh_scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        disc = disc_for_run(scratch);
    }
    ProgramResult run(Settings settings, const RunLimits& limits = {}) {
        settings.emplace_back("MODE13_DISC", disc);
        return run_program(run_dir(), settings, limits);
    }
    // An input script that presses Escape at the tick.
    std::string escape_at(uint32_t tick) {
        std::filesystem::path script = scratch / ("escape-" + std::to_string(tick) + ".txt");
        write_file(script, std::to_string(tick) + " key 27\n");
        return script.string();
    }
    std::filesystem::path scratch;
    std::string disc;
};
