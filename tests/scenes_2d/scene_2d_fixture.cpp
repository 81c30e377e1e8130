// The 2D scenes' test machine: surfaces, tables and synthetic pictures set up as start-up
// would leave them, the scenes' state put back to its load values, and the picture checks.
#include "scene_2d_fixture.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

uint8_t background_value(int x, int y) { return uint8_t((3 * x + 7 * y) % 127); }

// The (x * y) % 89 term breaks up an otherwise linear pattern. With 37 * x + 101 * y alone, a view
// shifted by 127 columns would look identical, and a wrong source offset could pass the check.
uint8_t pan_value(int x, int y) { return uint8_t((37 * x + 101 * y + (x * y) % 89) % 127); }

// Lets a test put a limit on how much of its expected picture goes unchecked, since display_shows
// accepts whatever stands in these pixels.
int ExpectedPicture::dont_care_count() const {
    int count = 0;
    for (int value : pixels) count += value == dont_care;
    return count;
}

// The rule returns int rather than a byte so that it can also give dont_care, which is -1.
ExpectedPicture picture_of(const std::function<int(int, int)>& pixel) {
    ExpectedPicture picture;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) picture.at(x, y) = pixel(x, y);
    return picture;
}

ExpectedPicture background_picture() { return picture_of(background_value); }

uint8_t shown(int x, int y) { return machine::display::memory()[y * screen_width + x]; }

::testing::AssertionResult display_shows(const ExpectedPicture& expected) {
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            int want = expected.at(x, y);
            if (want == dont_care || want == shown(x, y)) continue;
            // Every mismatch is counted, but only the first five are written out, so a wholly
            // wrong picture still gives a short message.
            if (differing++ < 5)
                first << " (" << x << ", " << y << ") shows " << int(shown(x, y)) << ", expected " << want << ";";
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ:" << first.str();
}

std::vector<uint8_t> pcx_file(int width, int height, const std::function<uint8_t(int, int)>& pixel) {
    // Rows are padded to an even length: a width of 35 gives 36 bytes. The pad byte stays 0
    // because the loop below writes only the first width bytes of row.
    const int row_bytes = (width + 1) & ~1;
    std::vector<uint8_t> out(128, 0);
    auto put16 = [&out](size_t at, int value) {
        out[at] = uint8_t(value);
        out[at + 1] = uint8_t(value >> 8);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // PCX stores the last column and row, not the size, hence the - 1 here and below.
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 72);
    put16(14, 72);
    out[65] = 1;
    put16(66, row_bytes);
    out[68] = 1;
    std::vector<uint8_t> row(size_t(row_bytes), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[size_t(x)] = pixel(x, y);
        // Each row is encoded by itself, so no run crosses into the next one. A run stops at 63
        // because its length has only the low six bits of the count byte.
        for (int x = 0; x < row_bytes;) {
            int run = 1;
            while (x + run < row_bytes && run < 63 && row[size_t(x + run)] == row[size_t(x)]) ++run;
            // A lone value of 0xC0 or more also needs a count byte, or a reader would take it for
            // a count. Five 7s become C5 07, a single C3 becomes C1 C3, and a single 20 stays 20.
            if (run > 1 || row[size_t(x)] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
            out.push_back(row[size_t(x)]);
            x += run;
        }
    }
    // The byte 12 announces the colour block; i / 3 then gives entry n the grey (n, n, n).
    out.push_back(12);
    for (int i = 0; i < 768; ++i) out.push_back(uint8_t(i / 3));
    return out;
}

// The divisor 57.2 is slightly below the degrees in a radian, so step 360 is not step 0: 360 /
// 57.2 is 6.2937, whose sine is about 0.0105, and a radius of 100 gives an offset of 1, not 0.
float table_sine(int j) { return static_cast<float>(std::sin(j / 57.2)); }
float table_cosine(int j) { return static_cast<float>(std::cos(j / 57.2)); }

// Tries seeds upwards from 0. Seed 0 gives first value 0, hence pattern 0; seed 1 gives 16838,
// hence 16. A wanted value outside 0..31 matches no seed and the search would not end.
uint32_t seed_giving_pattern(int wanted) {
    for (uint32_t seed = 0;; ++seed)
        if (PredictedRandom(seed).next() / 1024 == wanted) return seed;
}

namespace {

// Every 2D scene's own state at its load values, and the show-wide state they read as the
// program starts, with no palette effect selected, so that a frame writes no colours.
void load_values() {
    bar_pattern = 0;
    star_radius_even = 0.0f;
    star_radius_odd = 0.0f;
    star_turn = 0;
    // Starting at 1 makes the first 14 pulsing frames use the two steps below before new ones are
    // drawn.
    pulse_count = 1;
    pulse_step_even = 10.0f;
    pulse_step_odd = -3.5f;
    wave_amplitude = 25.0f;
    wave_amplitude_step = -5.0f;
    wave_step_count = 0;
    wave_phase = 0;
    wave_offset = 0;
    disc_angle = 0;
    disc_orbit_radius = 100.0f;
    pan_angle = 0;
    pan_x = 100;
    pan_y = 100;
    anim_frame = 0;
    anim_falling = 0;

    show_start_ticks = 0;
    now_ticks = 0;
    quit_requested = 0;
    phase_first_frame = 0;
    effect_done = 0;
    palette_effect = 0;
    palette_choice = 0;
    background_slot = 1;
    deform_active = 0;
    approach_active = 0;
    wave_drift = 0;
    palette_hits = 0;
    quadrant_mode = 0;
    pan_variant = 1;
    bars_time_base = 0;
    bar_half_height = 0;
    column_half_width = 0;
    spin_speed = 0.0f;
    effect_toggle_ticks = 0;
    pan_backward_ticks = 0;
    pan_backward = 0;
    pan_palette_choice = 0;
}

}  // namespace

void Scene2dTest::SetUp() {
    ShowTestMachine::SetUp();
    // Start-up would draw "dl_back.pcx" into pan_port: there is none in this folder.
    folder_ = std::make_unique<TempFolder>("mode13-scenes-2d", TempFolder::enter);
    // A failure here ends the set-up at once, as the steps below rely on the opened kit.
    ASSERT_EQ(open_2d_kit(320, 200, 8, 1), 0);
    set_up_offscreen_surfaces();
    build_tables();
    load_values();
    place_pointer(160);

    // The first background picture, 324 x 200 with 324-byte rows, as the loader leaves it.
    background_.assign(sizeof(PictureImageHeader) + 324 * 200, 0);
    PictureImageHeader header{324, 200, 0, 0, 324, 8, 1};
    std::memcpy(background_.data(), &header, sizeof header);
    uint8_t* rows = background_.data() + sizeof header;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 324; ++x) rows[y * 324 + x] = x < 320 ? background_value(x, y) : background_hidden_value;
    background_images[0] = background_.data();
    picture_rect = Rect{0, 0, 324, 200};

    // Rows are stepped by pitch, which need not equal the width.
    for (int y = 0; y < pan_bitmap->height; ++y)
        for (int x = 0; x < pan_bitmap->width; ++x) pan_bitmap->pixels[y * pan_bitmap->pitch + x] = pan_value(x, y);

    for (WholeFile& slot : intro_pictures) slot = {nullptr, 0};
    for (WholeFile& slot : animation_bank_a) slot = {nullptr, 0};
    for (WholeFile& slot : animation_bank_b) slot = {nullptr, 0};
}

void Scene2dTest::TearDown() {
    // These globals outlive the fixture, while the bytes they point to belong to its members and
    // go with it, so the pointers are cleared first.
    background_images[0] = nullptr;
    for (WholeFile& slot : intro_pictures) slot = {nullptr, 0};
    for (WholeFile& slot : animation_bank_a) slot = {nullptr, 0};
    for (WholeFile& slot : animation_bank_b) slot = {nullptr, 0};
    // The bitmaps and ports are released while the kit is still open, then their globals are
    // nulled so that no later test finds a stale record.
    release_bitmap_record(offscreen_bitmap);
    release_port_record(offscreen_port);
    release_bitmap_record(pan_bitmap);
    release_port_record(pan_port);
    offscreen_bitmap = pan_bitmap = nullptr;
    offscreen_port = pan_port = nullptr;
    close_2d_kit();
    folder_.reset();
    quit_requested = 0;
    ShowTestMachine::TearDown();
}

void Scene2dTest::place_pointer(int x) { move_pointer(x, 100); }

uint32_t Scene2dTest::advance_to_next_tick() {
    // A tick is 10000 microseconds and the division truncates: at 34567 the current tick is 3 and
    // the result is 5.
    uint32_t tick = uint32_t(machine::clock::now_us() / 10000) + 2;
    advance_clock_to_ticks(tick, 2000);
    return tick;
}

WholeFile Scene2dTest::hold_file(std::vector<uint8_t> bytes) {
    // When files_ grows, its inner vectors are moved and keep their buffers, so the pointers
    // handed out earlier stay valid.
    files_.push_back(std::move(bytes));
    return WholeFile{files_.back().data(), long(files_.back().size())};
}

// Returns a reference into the bitmap itself, so tests can both read and write through it. The
// coordinates are not checked.
uint8_t& Scene2dTest::offscreen_pixel(int x, int y) {
    return offscreen_bitmap->pixels[y * offscreen_bitmap->pitch + x];
}

void Scene2dTest::fill_offscreen(const std::function<uint8_t(int, int)>& pixel) {
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) offscreen_pixel(x, y) = pixel(x, y);
}
