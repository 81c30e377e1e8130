// The PCX header, the run-length rows and their colour indices.
#include "kit2d/pcx.h"

#include <cstring>

namespace machine::pcx {

namespace {

// Checks and decodes run-length PCX pictures of one plane with 1 or 8 bits per pixel. The header
// is validated into a PcxInfo, a reader then unpacks the data row by row, and each row becomes one
// index byte per pixel. Decoding walks the data twice, first to check every row and then to write,
// so bad data is refused before any output.
int u16_at(const uint8_t* data, size_t offset) { return data[offset] | (data[offset + 1] << 8); }

}  // namespace

const char* header_refusal(const uint8_t* data, size_t length, PcxInfo* info) {
    if (!data || length < header_size) return "shorter than a PCX header";
    if (data[0] != 10 || data[2] != 1) return "not a run-length PCX file";
    int bits = data[3], planes = data[65];
    if ((bits != 1 && bits != 8) || planes != 1) return "not 1 or 8 bits per pixel in one plane";
    int xmin = u16_at(data, 4), ymin = u16_at(data, 6), xmax = u16_at(data, 8), ymax = u16_at(data, 10);
    if (xmax < xmin || ymax < ymin) return "picture window upside down";
    // The window's corners are inclusive: xmin 0 and xmax 319 make a width of 320.
    int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width > 65535 || height > 65535) return "picture too large";
    int bytes_per_line = u16_at(data, 66);
    // One-bit rows round up to whole bytes, so a width of 10 needs 2. Longer rows are accepted as
    // padding.
    int needed = bits == 8 ? width : (width + 7) / 8;
    if (bytes_per_line < needed) return "rows shorter than the picture is wide";
    *info = PcxInfo{width, height, bits, bytes_per_line};
    return nullptr;
}

bool read_pcx_header(const uint8_t* data, size_t length, PcxInfo* info) {
    return header_refusal(data, length, info) == nullptr;
}

PcxRowReader first_row(const uint8_t* data, size_t length, const PcxInfo& info) {
    return PcxRowReader{data, length, header_size, info.bytes_per_line};
}

// A null row checks the data without storing it. The reader's position moves only after a complete
// row, so a failure leaves it at the row's start.
bool read_row(PcxRowReader* reader, uint8_t* row) {
    const uint8_t* data = reader->data;
    size_t at = reader->position, length = reader->length;
    int filled = 0, line = reader->bytes_per_line;
    while (filled < line) {
        if (at >= length) return false;
        uint8_t code = data[at++];
        int count = 1;
        uint8_t value = code;
        // Two set top bits mark a run: 0xC5 then 0x07 gives five bytes of 7. Other codes stand for
        // themselves.
        if ((code & 0xC0) == 0xC0) {
            if (at >= length) return false;
            count = code & 0x3F;
            value = data[at++];
            // A run may not cross into the next row, which also keeps the memset inside
            // bytes_per_line.
            if (count > line - filled) return false;
        }
        if (row) std::memset(row + filled, value, size_t(count));
        filled += count;
    }
    reader->position = at;
    return true;
}

void row_to_indices(const PcxInfo& info, const uint8_t* row, uint8_t* indices) {
    if (info.bits_per_pixel == 8) {
        std::memcpy(indices, row, size_t(info.width));
        return;
    }
    // The highest bit is the leftmost pixel: x = 10 tests 0x20 in byte 1.
    for (int x = 0; x < info.width; ++x) indices[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

const char* pcx_refusal(const uint8_t* data, size_t length, PcxInfo* info) {
    if (const char* why = header_refusal(data, length, info)) return why;
    PcxRowReader reader = first_row(data, length, *info);
    for (int y = 0; y < info->height; ++y)
        if (!read_row(&reader, nullptr)) return "run-length data cut short or runs past a row";
    return nullptr;
}

bool check_pcx(const uint8_t* data, size_t length, PcxInfo* info) { return pcx_refusal(data, length, info) == nullptr; }

bool decode_pcx(const uint8_t* data, size_t length, PcxInfo* info, std::vector<uint8_t>* indices) {
    // On refusal indices stays untouched, though info is already filled if only the row data was
    // bad.
    if (!check_pcx(data, length, info)) return false;
    indices->assign(size_t(info->width) * size_t(info->height), 0);
    std::vector<uint8_t> row(size_t(info->bytes_per_line));
    PcxRowReader reader = first_row(data, length, *info);
    for (int y = 0; y < info->height; ++y) {
        read_row(&reader, row.data());
        row_to_indices(*info, row.data(), indices->data() + size_t(y) * size_t(info->width));
    }
    return true;
}

}  // namespace machine::pcx
