// The PNG recorder: each presented frame as an indexed 320 x 200 PNG with the DAC as its
// palette and a 5:6 pixel aspect, read back here with an independent reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "devices/display.h"
#include "host/capture.h"
#include "host/png_recorder.h"
#include "host_test_support.h"
#include "machine.h"
#include "settings/settings.h"

namespace {

namespace display = machine::display;

struct ReadBack {
    std::string header, aspect, palette, pixels;
};

bool reader_available() { return host_test::run_command("python3 -c 'import zlib'").exit_code == 0; }

ReadBack read_png(const std::string& path) {
    auto result = host_test::run_command("python3 " PNG_READER " " + path);
    EXPECT_EQ(result.exit_code, 0) << result.output.substr(0, 400);
    ReadBack r;
    std::istringstream in(result.output);
    std::string word;
    std::getline(in, r.header);
    std::getline(in, r.aspect);
    in >> word >> r.palette >> word >> r.pixels;
    return r;
}

std::string hex(const uint8_t* bytes, size_t n) {
    std::string text;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

// A picture that uses every colour, and a DAC of 256 different colours.
void draw_test_picture(int seed) {
    uint8_t* pixels = display::memory();
    for (int y = 0; y < display::height; ++y)
        for (int x = 0; x < display::width; ++x)
            pixels[y * display::width + x] = static_cast<uint8_t>((x * 7 + y * 13 + seed) ^ (x >> 3));
    uint8_t dac[768];
    for (int c = 0; c < 256; ++c) {
        dac[c * 3] = static_cast<uint8_t>((c + seed) & 63);
        dac[c * 3 + 1] = static_cast<uint8_t>(c >> 2);
        dac[c * 3 + 2] = static_cast<uint8_t>(63 - (c & 63));
    }
    display::write_dac(0, 256, dac);
}

std::string expected_palette() {
    uint8_t wide[768];
    for (int i = 0; i < 768; ++i) {
        uint8_t v = display::dac()[i];
        wide[i] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
    return hex(wide, 768);
}

TEST(PngRecorder, APictureReadsBackAsDisplayMemoryAndDac) {
    if (!reader_available()) GTEST_SKIP() << "python3 with zlib is needed to read the PNG back";
    std::string folder = host_test::scratch_folder("png-one");
    host_test::start_machine_with("MODE13_REFRESH=0");
    draw_test_picture(5);
    ASSERT_TRUE(machine::host::write_indexed_png(folder + "one.png", display::memory(), display::dac()));
    ReadBack r = read_png(folder + "one.png");
    EXPECT_EQ(r.header, "IHDR 320 200 8 3 0");
    EXPECT_EQ(r.aspect, "pHYs 6 5 0") << "5 wide to 6 tall";
    EXPECT_EQ(r.palette, expected_palette());
    EXPECT_EQ(r.pixels, hex(display::memory(), 320 * 200));
    machine::stop_machine();
}

TEST(PngRecorder, EveryPresentedFrameIsWrittenInOrder) {
    if (!reader_available()) GTEST_SKIP() << "python3 with zlib is needed to read the PNG back";
    std::string folder = host_test::scratch_folder("png-record");
    host_test::start_machine_with("MODE13_RECORD=" + folder + "frames/");
    std::vector<std::string> palettes, pictures;
    for (int f = 0; f < 3; ++f) {
        draw_test_picture(f * 40);
        display::complete_frame();
        palettes.push_back(expected_palette());
        pictures.push_back(hex(display::memory(), 320 * 200));
    }
    machine::stop_machine();
    // The first DAC write showed at once, before its frame completed: four frames in all.
    ASSERT_EQ(display::presented_frames(), 4u);
    for (int f = 0; f < 3; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", f + 2);
        ReadBack r = read_png(folder + "frames/" + name);
        EXPECT_EQ(r.palette, palettes[f]) << name;
        EXPECT_EQ(r.pixels, pictures[f]) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "frames/frame-000001.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "frames/frame-000005.png"));
}

TEST(PngRecorder, ARecordSettingThatIsNeitherFolderNorVideoIsRefused) {
    for (const char* value : {"/tmp/show.avi", "/tmp/frames", "/tmp/show.mp4.txt"}) {
        std::string error;
        EXPECT_FALSE(machine::load_settings_from(std::string("MODE13_VIDEO=headless\nMODE13_RECORD=") + value, &error));
        EXPECT_NE(error.find(std::string("MODE13_RECORD=") + value), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(machine::load_settings_from("MODE13_RECORD=/tmp/show.mkv", &error)) << error;
}

// A capture is made as a new file: a name already taken, even by a link that leads nowhere,
// is passed over, so nothing is ever written through a link left in the capture folder.
TEST(Capture, StillsAndVideosAreMadeNewNeverWrittenThroughALink) {
    std::string folder = host_test::scratch_folder("capture-links");
    std::string shots = folder + "shots/";
    std::filesystem::create_directories(shots);
    std::filesystem::create_symlink(folder + "still-target.png", shots + "still-0001.png");
    std::filesystem::create_symlink(folder + "video-target.mp4", shots + "video-0001.mp4");
    host_test::start_machine_with("MODE13_CAPTURE_DIR=" + shots);
    draw_test_picture(3);
    display::complete_frame();
    machine::host::capture_still();
    bool videos = host_test::run_command("command -v ffmpeg").exit_code == 0;
    if (videos) {
        machine::host::toggle_capture_video();
        for (int f = 0; f < 10; ++f) display::complete_frame();
        machine::host::toggle_capture_video();
    }
    machine::stop_machine();
    EXPECT_FALSE(std::filesystem::exists(folder + "still-target.png")) << "written through the link";
    EXPECT_TRUE(std::filesystem::is_symlink(shots + "still-0001.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "still-0002.png"));
    if (videos) {
        EXPECT_FALSE(std::filesystem::exists(folder + "video-target.mp4")) << "written through the link";
        EXPECT_GT(std::filesystem::file_size(shots + "video-0002.mp4"), 0u);
    }
}

}  // namespace
