// The PNG recorder: every presented frame as an indexed PNG with the DAC as its palette,
// numbered in order ("frame-000001.png", ...) in one folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace machine::host {

// Starts recording into the folder (made when missing); false, with a message, when it
// cannot be made.
bool start_png_recorder(const std::string& folder, std::string* error);
void stop_png_recorder();

// One picture: 320 x 200 indices, the 6-bit DAC widened to 8 bits as the palette, and a
// pixel aspect of 5:6 (each pixel 1.2 times as tall as wide), into the file (a regular file
// or a new one), or into a stream already open, which it closes. False, with the reason when
// asked, when it cannot be written.
bool write_indexed_png(const std::string& path, const uint8_t* pixels, const uint8_t* dac, std::string* why = nullptr);
bool write_indexed_png(std::FILE* file, const uint8_t* pixels, const uint8_t* dac, std::string* why = nullptr);
// An RGB picture, 3 bytes a pixel, row after row. False when it cannot be written.
bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb, std::string* why = nullptr);

}  // namespace machine::host
