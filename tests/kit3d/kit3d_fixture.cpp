#include "kit3d_fixture.h"

#include "temp_folder.h"

#include <fstream>

#include "dos/rtl_state.h"
#include "host/settings.h"
#include "kit2d/display.h"

void Kit3dTest::SetUp() {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("", &error)) << error;
    machine::display::reset();
    machine::rtl::reset();
    close_3d_kit();
    previous_directory_ = std::filesystem::current_path();
    scratch_ = fresh_scratch_folder(std::string("kit3d-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

std::string make_bmp8(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<std::array<uint8_t, 3>>& palette) {
    int stride = (width + 3) & ~3;
    uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    uint32_t size = offset + uint32_t(stride * height);
    std::string b(size, '\0');
    auto put16 = [&](size_t at, uint32_t v) { b[at] = char(v), b[at + 1] = char(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    b[0] = 'B', b[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 8);
    put32(46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        b[54 + 4 * i] = char(palette[i][2]);
        b[54 + 4 * i + 1] = char(palette[i][1]);
        b[54 + 4 * i + 2] = char(palette[i][0]);
    }
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            b[offset + size_t(height - 1 - row) * stride + x] = char(indices[size_t(row) * width + x]);
    return b;
}
