// Textures: reading, frames and their removal from the polygons that wear them.
#include "kit3d/textures.h"

#include "kit3d/asset_files.h"
#include "kit3d/kit_state.h"

namespace machine::kit3d {

namespace {
// Turns BMP files into entries of the kit's texture table, then serves and changes them by handle.
// Reading goes from file bytes (16 MiB at most) to a decoded picture to a stored texture. Frame
// calls look the handle up each time and do nothing, or answer 0, when it is unknown.
constexpr size_t largest_texture_file = 16 << 20;
}

// The width divides the height, so it must be above 0. A picture 64 wide and 256 tall becomes 4
// frames of 64 x 64.
int32_t create_texture(const DecodedPicture& picture) {
    auto texture = std::make_unique<TextureData>();
    int frames = picture.height / picture.width;
    texture->width = picture.width;
    if (frames > 1) {
        texture->height = picture.width;
        texture->frame_count = frames;
    } else {
        texture->height = picture.height;
        texture->frame_count = 1;
    }
    texture->pixels.assign(picture.pixels.begin(),
                           picture.pixels.begin() + size_t(texture->width) * texture->height * texture->frame_count);
    return kit().textures.add(std::move(texture));
}

int32_t load_texture_file(const std::string& name, const std::string& named_by) {
    std::vector<uint8_t> bytes;
    std::string reason;
    DecodedPicture picture;
    // Decoding runs only after a successful read, so the reason comes from the step that failed.
    if (!read_asset(name, largest_texture_file, &bytes, &reason) ||
        !decode_bmp(bytes.data(), bytes.size(), &picture, &reason)) {
        report_refusal(name, named_by.empty() ? reason : "named by " + named_by + ": " + reason);
        return 0;
    }
    return create_texture(picture);
}

}  // namespace machine::kit3d

using namespace machine::kit3d;

Texture read_texture(const char* name) {
    if (!name) return Texture::none;
    return Texture(load_texture_file(name));
}

// Polygons and script names let go of the handle before the texture is removed, so none is left
// pointing at a missing entry.
void destroy_texture(Texture texture) {
    if (!kit().textures.get(int32_t(texture))) return;
    kit().shapes.for_each([&](int32_t, ShapeData& shape) {
        for (Polygon& polygon : shape.polygons)
            if (polygon.material.texture == int32_t(texture)) polygon.material.texture = 0;
    });
    for (auto it = kit().script_textures.begin(); it != kit().script_textures.end();)
        it = it->second == int32_t(texture) ? kit().script_textures.erase(it) : std::next(it);
    kit().textures.remove(int32_t(texture));
}

int texture_frame_count(Texture texture) {
    const TextureData* t = kit().textures.get(int32_t(texture));
    return t ? t->frame_count : 0;
}

int get_texture_frame(Texture texture) {
    const TextureData* t = kit().textures.get(int32_t(texture));
    return t ? t->frame : 0;
}

void set_texture_frame(Texture texture, int frame) {
    TextureData* t = kit().textures.get(int32_t(texture));
    // A frame outside the range is ignored and the current one stays.
    if (t && frame >= 0 && frame < t->frame_count) t->frame = frame;
}

void set_texture_frame_step(Texture texture, int step) {
    if (TextureData* t = kit().textures.get(int32_t(texture))) t->step = step;
}

void advance_texture_frame(Texture texture) {
    TextureData* t = kit().textures.get(int32_t(texture));
    if (!t || t->frame_count <= 0) return;
    // Summed in 64 bits because the step is not limited. The remainder keeps the sum's sign: frame
    // 0 with step -1 of 4 frames gives -1, which wraps to 3.
    int64_t next = (int64_t(t->frame) + t->step) % t->frame_count;
    t->frame = int(next < 0 ? next + t->frame_count : next);
}
