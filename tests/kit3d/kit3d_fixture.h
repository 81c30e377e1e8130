// Shared set-up of the 3D kit tests: a fresh kit and display for every case, a scratch
// working directory for files, and small helpers to build shapes and textures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "kit3d/kit_state.h"
#include "platform/kit3d.h"

class Kit3dTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch working directory.
    void write_file(const std::string& name, const std::string& content);
    // A shape from script text written to a file of that name and read back.
    Shape shape_from_script(const std::string& script, const std::string& name = "shape.rwx");

    std::filesystem::path scratch_;
    std::filesystem::path previous_directory_;
};


// FixedReal of a real, as the show hands reals to the kit.
inline FixedReal fx(double v) { return FixedReal(v * 65536.0); }
inline double real(FixedReal v) { return v / 65536.0; }
