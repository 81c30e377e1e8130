// The look of a video recording, as the recorder hands its pictures to ffmpeg (here a stand-in
// that keeps them): the display's own colours at 320 x 200, scaled by ffmpeg, in the sharp
// look; the crt look's pixels at 1600 x 1200 otherwise. An exact recording is in the crt look
// only when MODE13_LOOK=crt asks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/display.h"
#include "host/crt_look.h"
#include "host/picture_conversion.h"
#include "host_test_support.h"
#include "machine.h"

namespace {

namespace display = machine::display;

void draw_picture() {
    uint8_t* pixels = display::memory();
    for (int y = 0; y < display::height; ++y)
        for (int x = 0; x < display::width; ++x)
            pixels[y * display::width + x] = static_cast<uint8_t>(x / 4 * 3 + y / 5 * 17);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7 + i / 3) & 63);
    display::write_dac(0, 256, dac);
}

// The display as a sharp recording hands it over: 3 bytes a pixel, through the DAC.
std::string sharp_picture() {
    std::string rgb;
    for (int i = 0; i < display::width * display::height; ++i)
        for (int c = 0; c < 3; ++c)
            rgb += static_cast<char>(machine::host::widen_dac_component(display::dac()[display::memory()[i] * 3 + c]));
    return rgb;
}

// The display in the crt look at 1600 x 1200, as ffmpeg's bgra.
std::string crt_picture() {
    std::vector<uint32_t> argb(1600 * 1200);
    machine::host::CrtLook look;
    look.draw(display::memory(), display::dac(), 1600, 1200, argb.data(), 1600, machine::host::PixelOrder::argb);
    return std::string(reinterpret_cast<const char*>(argb.data()), argb.size() * sizeof(uint32_t));
}

struct LookCase {
    const char* name;
    const char* settings;
    bool crt;
};

class RecordingLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(RecordingLook, HandsFfmpegThePicturesOfItsLook) {
    const LookCase c = GetParam();
    std::string folder = host_test::scratch_folder(std::string("look-") + c.name);
    host_test::FfmpegStandIn ffmpeg(folder);
    host_test::start_machine_with(std::string("MODE13_SOUND=off\nMODE13_RECORD=") + folder + "show.mp4\n" + c.settings);
    draw_picture();
    for (int frame = 0; frame < 3; ++frame) display::complete_frame();
    std::string expected = c.crt ? crt_picture() : sharp_picture();
    machine::stop_machine();

    std::string arguments = ffmpeg.arguments();
    EXPECT_NE(arguments.find(c.crt ? "bgra\n-video_size\n1600x1200\n" : "rgb24\n-video_size\n320x200\n"),
              std::string::npos)
        << arguments;
    if (!c.crt && std::string(c.settings).find("SCALE=1") == std::string::npos) {
        EXPECT_NE(arguments.find("-vf\nscale=1600:1200:flags=neighbor,setsar=1\n"), std::string::npos) << arguments;
    }
    std::string pictures = ffmpeg.pictures();
    ASSERT_GE(pictures.size(), 2 * expected.size()) << "pictures of several refreshes";
    // The first picture is the black of before the first frame; every later one is the frame's.
    EXPECT_TRUE(pictures.compare(pictures.size() - expected.size(), expected.size(), expected) == 0)
        << c.name << ": the last picture is not the frame's";
}

INSTANTIATE_TEST_SUITE_P(Looks, RecordingLook,
                         ::testing::Values(LookCase{"Sharp", "", false}, LookCase{"Crt", "MODE13_LOOK=crt\n", true},
                                           LookCase{"SharpExact", "MODE13_RECORD_QUALITY=exact\n", false},
                                           LookCase{"CrtExact", "MODE13_LOOK=crt\nMODE13_RECORD_QUALITY=exact\n", true},
                                           // 320 x 200 is too small for the crt look.
                                           LookCase{"CrtAtItsOwnSize", "MODE13_LOOK=crt\nMODE13_RECORD_SCALE=1\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
