// The PCX reader behind the 2D kit's picture drawing: version 5 style run-length files of
// one plane at 1 or 8 bits per pixel. Colour indices: an 8-bit picture's bytes as they are;
// a 1-bit picture's set bits are colour 255 and clear bits colour 0. The palette is not read
// here (the show reads palettes itself).
//
// Anything malformed is refused before a pixel is drawn, and nothing past `length` is read:
// a file shorter than its header, a first byte other than 10, encoding other than 1, a depth
// other than 1 or 8 bits, more than one plane, xmax < xmin or ymax < ymin, a width or height
// past 65535, bytes per line too few for the width, a run reaching past its line, or rows
// that the data runs out before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine::pcx {

constexpr size_t header_size = 128;

struct PcxInfo {
    int width;
    int height;
    int bits_per_pixel;  // 1 or 8
    int bytes_per_line;  // encoded bytes per row, padding included
};

// Reads the header only. False when the header itself is malformed.
bool read_pcx_header(const uint8_t* data, size_t length, PcxInfo* info);
// Reads the header and walks every row of the run-length data. True when the whole picture
// decodes within the data.
bool check_pcx(const uint8_t* data, size_t length, PcxInfo* info);
// The same, giving the reason a picture does not decode, or nullptr when it does.
const char* header_refusal(const uint8_t* data, size_t length, PcxInfo* info);
const char* pcx_refusal(const uint8_t* data, size_t length, PcxInfo* info);

// Decodes rows one after another, from the top.
struct PcxRowReader {
    const uint8_t* data;
    size_t length;
    size_t position;
    int bytes_per_line;
};
PcxRowReader first_row(const uint8_t* data, size_t length, const PcxInfo& info);
// Decodes the next row into row (bytes_per_line bytes), or skips it when row is nullptr.
// False when the row is malformed or the data ends first.
bool read_row(PcxRowReader* reader, uint8_t* row);
// Turns a decoded row into width colour indices.
void row_to_indices(const PcxInfo& info, const uint8_t* row, uint8_t* indices);

// The whole picture as width x height colour indices, rows from the top; for tools and tests
// (the kit's own drawing decodes row by row into its own memory).
bool decode_pcx(const uint8_t* data, size_t length, PcxInfo* info, std::vector<uint8_t>* indices);

}  // namespace machine::pcx
