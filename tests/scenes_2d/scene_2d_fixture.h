// A headless machine with the show's surfaces and tables as start-up leaves them, synthetic
// pictures in the slots the 2D scenes read, and every 2D scene's state at its load values;
// with the pictures' own pixel rules and the check of display memory against a picture the
// test derives itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "assets/assets.h"
#include "../show/show_test_machine.h"

constexpr int screen_width = 320;
constexpr int screen_height = 200;

// The background picture: values 0..126 that differ between neighbours in both directions,
// so that an inverted pixel (129..255) never passes for a plain one. Columns 320..323 of its
// rows, which the port never shows, hold background_hidden_value.
uint8_t background_value(int x, int y);
constexpr uint8_t background_hidden_value = 250;
// The 520 x 400 pan picture: values 0..126 that no shift of the view repeats.
uint8_t pan_value(int x, int y);
inline int inverted(int value) { return 255 - value; }

// What a frame must show, pixel by pixel: a colour index, or dont_care where the kit's own
// outline of a figure decides (a pixel on the edge of an oval, a polygon or a pen sweep).
constexpr int dont_care = -1;
struct ExpectedPicture {
    std::vector<int> pixels = std::vector<int>(screen_width * screen_height, 0);
    int& at(int x, int y) { return pixels[y * screen_width + x]; }
    int at(int x, int y) const { return pixels[y * screen_width + x]; }
    int dont_care_count() const;
};
ExpectedPicture picture_of(const std::function<int(int, int)>& pixel);
ExpectedPicture background_picture();

// Display memory at (x, y).
uint8_t shown(int x, int y);
// Display memory against the expected picture: the count of differing pixels and the first.
::testing::AssertionResult display_shows(const ExpectedPicture& expected);

// A PCX file (version 5, 8 bits, one plane, run-length encoded, with the 256-colour block)
// of these pixels.
std::vector<uint8_t> pcx_file(int width, int height, const std::function<uint8_t(int, int)>& pixel);

// Sine and cosine of table step j as the tables' rule defines them: j / 57.2 radian,
// computed in double and stored in single precision.
float table_sine(int j);
float table_cosine(int j);

// The run-time generator's values predicted from a seed by its rule.
class PredictedRandom {
public:
    explicit PredictedRandom(uint32_t seed) : state_(seed) {}
    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) & 0x7fff);
    }

private:
    uint32_t state_;
};
// The first seed whose first value, divided by 1024, is `wanted` (a bar pattern, 0..31).
uint32_t seed_giving_pattern(int wanted);

class Scene2dTest : public ShowTestMachine {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pointer at (x, 100): the early mouse handler's spin speed is -(x - 160) / 8.
    static void place_pointer(int x);
    // Moves the virtual clock a little into a tick at least two ahead and returns that tick:
    // the next frame's clock reading.
    static uint32_t advance_to_next_tick();
    // Keeps these bytes for the test's lifetime, as a slot of whole PCX files holds them.
    WholeFile hold_file(std::vector<uint8_t> bytes);
    // The offscreen port's pixel at (x, y), and all of it filled by a rule.
    static uint8_t& offscreen_pixel(int x, int y);
    static void fill_offscreen(const std::function<uint8_t(int, int)>& pixel);

private:
    std::unique_ptr<TempFolder> folder_;
    std::vector<uint8_t> background_;
    std::vector<std::vector<uint8_t>> files_;
};
