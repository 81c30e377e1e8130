// The PCX reader on small pictures made here: depths, odd widths and padding, offsets and
// targets, raster operations, files through the run-time library, and malformed input.
#include "kit_fixture.h"

#include "kit2d/pcx.h"
#include "platform/rtl.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Run-length rows as an encoder writes them: runs of equal bytes and every byte of 0xC0 or
// more as a run, never across the end of a row.
std::vector<uint8_t> encode_pcx(int width, int height, int bits, int bytes_per_line,
                                const std::vector<std::vector<uint8_t>>& rows) {
    // Only the fields below are set, so xmin and ymin (bytes 4 to 7) stay 0 and the last column
    // and row are width - 1 and height - 1.
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = uint8_t(bits);
    file[8] = uint8_t(width - 1);
    file[9] = uint8_t((width - 1) >> 8);
    file[10] = uint8_t(height - 1);
    file[11] = uint8_t((height - 1) >> 8);
    file[65] = 1;
    file[66] = uint8_t(bytes_per_line);
    file[67] = uint8_t(bytes_per_line >> 8);
    for (const std::vector<uint8_t>& row : rows)
        for (size_t i = 0; i < row.size();) {
            // The count shares its byte with the two flag bits of 0xC0, so a run stops at 63; 64
            // would spill into those bits and be written as a run of 0.
            size_t run = 1;
            while (i + run < row.size() && run < 63 && row[i + run] == row[i]) ++run;
            // A lone byte of 0xC0 or more would read back as a count, hence a run of one: three
            // bytes of 200 become C3 C8, a single 0xEE becomes C1 EE, and a single 5 stays 05.
            if (run > 1 || row[i] >= 0xC0) file.push_back(uint8_t(0xC0 | run));
            file.push_back(row[i]);
            i += run;
        }
    return file;
}

// A 5 x 3 picture of 8 bits with rows padded to 6 bytes; the pad byte is 0xEE.
std::vector<uint8_t> small_8bit() {
    // Encoded, the rows are 01 02 03 04 05 C1 EE, C3 C8 07 08 C1 EE and C5 09 C1 EE: 17 bytes
    // after the header. The malformed cases below edit this layout by position, so a change here
    // affects them.
    return encode_pcx(5, 3, 8, 6, {{1, 2, 3, 4, 5, 0xEE}, {200, 200, 200, 7, 8, 0xEE}, {9, 9, 9, 9, 9, 0xEE}});
}
const uint8_t small_8bit_pixels[3][5] = {{1, 2, 3, 4, 5}, {200, 200, 200, 7, 8}, {9, 9, 9, 9, 9}};

TEST(PcxDecode, EightBitRowsLoseTheirPadding) {
    std::vector<uint8_t> file = small_8bit();
    machine::pcx::PcxInfo info;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(machine::pcx::decode_pcx(file.data(), file.size(), &info, &indices));
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    ASSERT_EQ(indices.size(), 15u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(indices[y * 5 + x], small_8bit_pixels[y][x]);
}

TEST(PcxDecode, OneBitPixelsAreColours255And0) {
    // 11 pixels: 1011 0000 111 (then padding bits), rows of 2 bytes + 2 bytes of padding.
    std::vector<uint8_t> file = encode_pcx(11, 1, 1, 4, {{0xB0, 0xE5, 0xFF, 0xFF}});
    machine::pcx::PcxInfo info;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(machine::pcx::decode_pcx(file.data(), file.size(), &info, &indices));
    // Pixels come from the highest bit down: 0xB0 gives the first eight and the top three bits of
    // 0xE5 the rest. The five bits left over, 00101, and the two bytes of 0xFF must not show up as
    // pixels.
    const int bits[11] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1};
    ASSERT_EQ(indices.size(), 11u);
    for (int x = 0; x < 11; ++x) EXPECT_EQ(indices[x], bits[x] ? 255 : 0) << x;
}

// The offset picks the picture pixel that lands at the target's top-left corner, so source (1, 1),
// value 200, goes to screen (100, 50). Only rows 1 and 2 of the picture are left, so the target
// stays empty from row 52 down.
TEST_F(KitTest, PictureLandsAtTheTargetCornerAfterTheSourceOffset) {
    std::vector<uint8_t> file = small_8bit();
    Point offset{1, 1};
    Rect target{100, 50, 103, 60};  // 3 wide: clips the picture's last column
    draw_pcx_image(file.data(), file.size(), &offset, &target);
    for (int y = 48; y < 62; ++y)
        for (int x = 98; x < 106; ++x) {
            int px = x - 100 + 1, py = y - 50 + 1;
            bool drawn = x >= 100 && x < 103 && py >= 1 && py < 3;
            ASSERT_EQ(screen_pixel(x, y), drawn ? small_8bit_pixels[py][px] : 0) << x << "," << y;
        }
}

TEST_F(KitTest, PictureWithoutTargetUsesThePortRectangleAndItsClip) {
    std::vector<uint8_t> file = small_8bit();
    set_port_origin(-2, -3);  // the port's corner is local (-2, -3)
    // The clip is in local coordinates: -2 to 1 is three columns, screen 0 to 2, so the last two
    // picture columns are cut, while its height cuts nothing.
    set_clip_rectangle(Rect{-2, -3, 1, 100});
    draw_pcx_image(file.data(), file.size(), nullptr, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool drawn = x < 3 && y < 3;
            ASSERT_EQ(screen_pixel(x, y), drawn ? small_8bit_pixels[y][x] : 0) << x << "," << y;
        }
}

struct PictureOpCase {
    int op;
    int (*expected)(int picture, int present);
};
void PrintTo(const PictureOpCase& c, std::ostream* out) { *out << "raster operation " << c.op; }
class PictureOpTest : public KitTest, public ::testing::WithParamInterface<PictureOpCase> {};

TEST_P(PictureOpTest, PictureGoesThroughTheRasterOperation) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    std::vector<uint8_t> file = small_8bit();
    set_raster_operation(GetParam().op);
    Rect target{10, 10, 320, 200};
    draw_pcx_image(file.data(), file.size(), nullptr, &target);
    for (int y = 8; y < 15; ++y)
        for (int x = 8; x < 17; ++x) {
            int present = before[y * 320 + x];
            bool covered = x >= 10 && x < 15 && y >= 10 && y < 13;
            // Complement turns picture pixel 200 into 55 whatever lay there, while invert ignores
            // the picture and gives 255 - present. The target is far larger than the picture, so
            // pixels beyond its 5 x 3 must keep the pattern.
            int want = covered ? GetParam().expected(small_8bit_pixels[y - 10][x - 10], present) : present;
            ASSERT_EQ(screen_pixel(x, y), want) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Ops, PictureOpTest,
                         ::testing::Values(PictureOpCase{raster_replace, [](int s, int) { return s; }},
                                           PictureOpCase{raster_complement, [](int s, int) { return 255 - s; }},
                                           PictureOpCase{raster_invert, [](int, int d) { return 255 - d; }}));

TEST_F(KitTest, PcxFileIsDrawnAndClosedAgain) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "kit2d_small.pcx";
    std::vector<uint8_t> file = small_8bit();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    draw_pcx_file(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(open_file_count(), 0);
    EXPECT_EQ(screen_pixel(4, 0), 5);
    EXPECT_EQ(screen_pixel(0, 2), 9);
    std::filesystem::remove(path);

    // The path is gone now, so this second call meets a file that cannot be opened; it must leave
    // the screen as it was and no file open.
    std::vector<uint8_t> before = screen_copy();
    draw_pcx_file(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(open_file_count(), 0);
    EXPECT_EQ(screen_copy(), before);
}

// spoil edits a good file in place and may change its length as well as its bytes. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Malformed {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
};
void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }
class MalformedPcxTest : public KitTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedPcxTest, IsRefusedAndDrawsNothing) {
    std::vector<uint8_t> file = small_8bit();
    GetParam().spoil(file);
    machine::pcx::PcxInfo info;
    EXPECT_FALSE(machine::pcx::check_pcx(file.data(), file.size(), &info));
    // Exactly as long as the data, so that a read past the end is seen by the sanitizers.
    std::vector<uint8_t> exact(file);
    // Cutting a vector shorter keeps its old capacity, so the spoiled one may have spare room
    // behind its end; the copy is trimmed to avoid that.
    exact.shrink_to_fit();
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    for (int op : {raster_replace, raster_invert}) {
        set_raster_operation(op);
        draw_pcx_image(exact.data(), exact.size(), nullptr, nullptr);
        ASSERT_EQ(screen_copy(), before);
    }
}

// Low byte first, as encode_pcx writes its two-byte fields. The vector is not grown, so at + 1
// must already lie inside it.
void set_u16(std::vector<uint8_t>& f, size_t at, int value) {
    f[at] = uint8_t(value);
    f[at + 1] = uint8_t(value >> 8);
}

// The good file has xmax 4 and ymax 2, so an xmin of 10 or a ymin of 3 leaves no picture, xmax
// 65535 makes the width 65536, and 4 bytes per line cannot hold 5 pixels. In run_past_the_line one
// byte is decoded before C6, so the line would reach 1 + 6 = 7 bytes. A ymax of 3 asks for four
// rows where three are stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPcxTest,
    ::testing::Values(Malformed{"shorter_than_header", [](auto& f) { f.resize(127); }},
                      Malformed{"header_only", [](auto& f) { f.resize(128); }},
                      Malformed{"not_pcx", [](auto& f) { f[0] = 11; }},
                      Malformed{"encoding_0", [](auto& f) { f[2] = 0; }},
                      Malformed{"four_bits", [](auto& f) { f[3] = 4; }},
                      Malformed{"three_planes", [](auto& f) { f[65] = 3; }},
                      Malformed{"xmax_below_xmin", [](auto& f) { set_u16(f, 4, 10); }},
                      Malformed{"ymax_below_ymin", [](auto& f) { set_u16(f, 6, 3); }},
                      Malformed{"width_past_65535", [](auto& f) { set_u16(f, 8, 65535); }},
                      Malformed{"bytes_per_line_below_width", [](auto& f) { set_u16(f, 66, 4); }},
                      // The first row's second byte becomes a run of 6: past the 6-byte line.
                      Malformed{"run_past_the_line", [](auto& f) { f[129] = 0xC6; }},
                      // The last row ends in a run (C1 EE) of the pad byte: cut its value, or the whole run.
                      Malformed{"run_without_value", [](auto& f) { f.pop_back(); }},
                      Malformed{"data_cut_short", [](auto& f) { f.erase(f.end() - 2, f.end()); }},
                      Malformed{"more_rows_than_data", [](auto& f) { set_u16(f, 10, 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
