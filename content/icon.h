// The program's icon, drawn from the show's own content: four nested ten-point stars in
// invert mode over the picture of the rotating stars phases, as those phases show them.
#pragma once

#include <string>

namespace content {

// A square PNG of size x size pixels; false when it cannot be written.
bool write_icon(const std::string& path, int size);

}  // namespace content
