// Shared by the content tests: one generated folder for the whole run, and small helpers to
// run an outside program and read files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace content_test {

// The folder the build generated the content into (the show's run folder); empty when its
// files are missing.
const std::string& generated_folder();
// The standard output of a shell command; ok false when it could not run or failed.
std::string run_command(const std::string& command, bool* ok);
std::vector<uint8_t> read_bytes(const std::string& path);
bool have_program(const std::string& name);

// A fresh machine with the 3D kit open in the generated folder, where the kit finds the
// shapes and textures as the show runs.
class KitInGeneratedFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path previous_;
};

}  // namespace content_test
