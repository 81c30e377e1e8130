// The 3D kit's textures: 8-bit pictures whose square frames are stacked from the top, drawn
// in the kit's own colours and written with the kit's palette as their colour table.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace content {

struct TextureFile {
    std::string name;  // with ".bmp"
    int size;          // pixels a side of one frame
    int frames;
};

// Every texture of the catalogue, in the order they are written.
const std::vector<TextureFile>& texture_files();
IndexedPicture texture_picture(const TextureFile& file);

}  // namespace content
