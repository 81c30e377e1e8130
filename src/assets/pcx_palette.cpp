// The palette of a PCX file: the 16-colour table of its header, replaced by the 256-colour
// block at its end where the file has one.
#include "assets/assets.h"
#include "platform/rtl.h"

namespace {

constexpr long header_bytes = 128;
constexpr long palette_block_bytes = 769;  // the marker byte 12, then 256 x (r, g, b)
constexpr uint8_t pcx_signature = 10;
constexpr uint8_t run_length_encoding = 1;
constexpr uint8_t palette_marker = 12;

void take_colours(const uint8_t* rgb, int count, PaletteEntry* palette) {
    for (int i = 0; i < count; ++i) {
        palette[i].red = static_cast<uint16_t>(rgb[3 * i] * 256);
        palette[i].green = static_cast<uint16_t>(rgb[3 * i + 1] * 256);
        palette[i].blue = static_cast<uint16_t>(rgb[3 * i + 2] * 256);
    }
}

// The 768 colour bytes after the marker 769 bytes before the end; false when the file is
// too short to hold the block beside its header, or the marker is not there.
bool read_palette_block(RtlFile* file, uint8_t* colours) {
    if (seek_file(file, 0, 2) != 0) return false;
    long length = tell_file(file);
    if (length < header_bytes + palette_block_bytes) return false;
    if (seek_file(file, length - palette_block_bytes, 0) != 0) return false;
    uint8_t block[palette_block_bytes];
    if (read_file(block, 1, sizeof block, file) != sizeof block) return false;
    if (block[0] != palette_marker) return false;
    for (long i = 0; i < 768; ++i) colours[i] = block[i + 1];
    return true;
}

}  // namespace

void read_pcx_palette(const char* name, PaletteEntry* palette) {
    RtlFile* file = open_file(name, "rb");
    if (!file) return;
    uint8_t header[header_bytes];
    bool is_pcx = read_file(header, 1, sizeof header, file) == sizeof header && header[0] == pcx_signature &&
                  header[2] == run_length_encoding;
    if (is_pcx) {
        take_colours(header + 16, 16, palette);
        uint8_t colours[768];
        if (read_palette_block(file, colours)) take_colours(colours, 256, palette);
    }
    close_file(file);
}
