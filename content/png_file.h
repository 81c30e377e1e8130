// Writes an RGB picture as a PNG file (the contact sheet, the icon).
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace content {

// Rows from the top, width pixels a row; false when the file cannot be written.
bool save_rgb_png(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);

}  // namespace content
