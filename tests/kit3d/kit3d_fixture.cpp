#include "kit3d_fixture.h"

#include "temp_folder.h"

#include <fstream>

#include "devices/display.h"
#include "dos/rtl_state.h"
#include "settings/settings.h"

void Kit3dTest::SetUp() {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("", &error)) << error;
    machine::display::reset();
    machine::rtl::reset();
    close_3d_kit();
    previous_directory_ = std::filesystem::current_path();
    scratch_ = fresh_scratch_folder(std::string("kit3d-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch_ / "inner");
    std::filesystem::current_path(scratch_ / "inner");
}

void Kit3dTest::TearDown() {
    close_3d_kit();
    std::filesystem::current_path(previous_directory_);
    std::filesystem::remove_all(scratch_);
}

void Kit3dTest::write_file(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary);
    out << content;
}

Shape Kit3dTest::shape_from_script(const std::string& script, const std::string& name) {
    write_file(name, script);
    return read_shape(name.c_str());
}
