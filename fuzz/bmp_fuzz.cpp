// BMP pictures through the 3D kit's texture reader, then made into a texture with frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit3d/bmp_reader.h"
#include "kit3d/textures.h"
#include "platform/kit3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    machine::kit3d::DecodedPicture picture;
    std::string reason;
    if (!machine::kit3d::decode_bmp(data, size, &picture, &reason)) return 0;
    Texture texture = Texture(machine::kit3d::create_texture(picture));
    set_texture_frame_step(texture, 3);
    advance_texture_frame(texture);
    destroy_texture(texture);
    return 0;
}
