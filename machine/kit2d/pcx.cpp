// The PCX header, the run-length rows and their colour indices.
#include "kit2d/pcx.h"

#include <bit>
#include <cstring>

namespace machine::pcx {

namespace {

int u16_at(const uint8_t* data, size_t offset) { return data[offset] | (data[offset + 1] << 8); }

// ---- checking the run-length data eight bytes at a time -------------------------------
//
// A byte with both top bits set is a run code when it stands where a code is due, and the
// byte after a run code is its value, whatever it holds. So which bytes of a group of eight
// are codes follows from which have both top bits set and from whether the group opens with
// the value of a run code before it: a table says, for every case, which bytes are run codes,
// how many are single pixels, and whether the last is a run code whose value opens the next
// group. A group whose pixels stay inside the row is then counted whole; the group in which a
// row ends is read byte by byte, as the rows are.

struct CodeGroup {
    uint8_t run_codes;      // bit i: byte i is a run code
    uint8_t single_pixels;  // bytes that are codes of one pixel
    bool value_follows;     // the last byte is a run code
};

struct CodeGroups {
    CodeGroup of[2][256];  // [opens with a value][bit i: byte i has both top bits set]
    uint64_t run_lengths_mask[256];  // the count bits of the bytes that are run codes
    constexpr CodeGroups() : of{}, run_lengths_mask{} {
        for (int opens = 0; opens < 2; ++opens)
            for (int high = 0; high < 256; ++high) {
                CodeGroup group{0, 0, false};
                bool value = opens != 0;
                for (int i = 0; i < 8; ++i) {
                    if (value) {
                        value = false;
                    } else if (high & (1 << i)) {
                        group.run_codes = uint8_t(group.run_codes | (1 << i));
                        value = true;
                    } else {
                        ++group.single_pixels;
                    }
                }
                group.value_follows = value;
                of[opens][high] = group;
            }
        for (int codes = 0; codes < 256; ++codes)
            for (int i = 0; i < 8; ++i)
                if (codes & (1 << i)) run_lengths_mask[codes] |= uint64_t(0x3F) << (8 * i);
    }
};
constexpr CodeGroups code_groups;

// Bit i set when byte i of the group (in memory order) has both top bits set.
unsigned both_top_bits(uint64_t group) {
    uint64_t high = group & (group << 1) & 0x8080808080808080u;
    // Gathers bit 7 of each byte into the top byte: no two products share a bit, so no carry.
    return unsigned(((high >> 7) * 0x0102040810204080u) >> 56);
}

// What is known of the data at `at`: whether the byte there is a run code's value, and the
// pixels of the current row and the rows done so far.
struct RowCount {
    size_t at;
    bool value_due;
    int filled;
    int rows;
};

// Whole groups while no row ends inside one. Pixels of a group's run codes, at most four of
// 63 (each is followed by its value), add up in one byte lane.
void count_groups(const uint8_t* data, size_t length, int line, RowCount* count) {
    if constexpr (std::endian::native != std::endian::little) return;
    size_t at = count->at;
    bool value_due = count->value_due;
    int filled = count->filled;
    while (length - at >= 8) {
        uint64_t group;
        std::memcpy(&group, data + at, sizeof group);
        const CodeGroup& codes = code_groups.of[value_due][both_top_bits(group)];
        uint64_t lengths = group & code_groups.run_lengths_mask[codes.run_codes];
        int pixels = codes.single_pixels + int((lengths * 0x0101010101010101u) >> 56);
        if (filled + pixels >= line) break;
        filled += pixels;
        value_due = codes.value_follows;
        at += 8;
    }
    count->at = at;
    count->value_due = value_due;
    count->filled = filled;
}

// Bytes until a row ends, with the checks that reading the rows makes: a run may not reach
// past its row, and the data may not end before the last row or a run code's value.
bool finish_row(const uint8_t* data, size_t length, int line, int height, RowCount* count) {
    for (;;) {
        if (count->at >= length) return false;
        uint8_t code = data[count->at++];
        if (count->value_due) {
            count->value_due = false;
            continue;
        }
        int pixels = 1;
        if ((code & 0xC0) == 0xC0) {
            pixels = code & 0x3F;
            if (pixels > line - count->filled) return false;
            count->value_due = true;
        }
        count->filled += pixels;
        if (count->filled == line) {
            count->filled = 0;
            ++count->rows;
            if (count->rows == height && count->value_due) return count->at < length;
            return true;
        }
    }
}

}  // namespace

bool read_pcx_header(const uint8_t* data, size_t length, PcxInfo* info) {
    if (!data || length < header_size) return false;
    if (data[0] != 10 || data[2] != 1) return false;
    int bits = data[3], planes = data[65];
    if ((bits != 1 && bits != 8) || planes != 1) return false;
    int xmin = u16_at(data, 4), ymin = u16_at(data, 6), xmax = u16_at(data, 8), ymax = u16_at(data, 10);
    if (xmax < xmin || ymax < ymin) return false;
    int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width > 65535 || height > 65535) return false;
    int bytes_per_line = u16_at(data, 66);
    int needed = bits == 8 ? width : (width + 7) / 8;
    if (bytes_per_line < needed) return false;
    *info = PcxInfo{width, height, bits, bytes_per_line};
    return true;
}

PcxRowReader first_row(const uint8_t* data, size_t length, const PcxInfo& info) {
    return PcxRowReader{data, length, header_size, info.bytes_per_line};
}

bool read_row(PcxRowReader* reader, uint8_t* row) {
    const uint8_t* data = reader->data;
    size_t at = reader->position, length = reader->length;
    int filled = 0, line = reader->bytes_per_line;
    while (filled < line) {
        if (at >= length) return false;
        uint8_t code = data[at++];
        int count = 1;
        uint8_t value = code;
        if ((code & 0xC0) == 0xC0) {
            if (at >= length) return false;
            count = code & 0x3F;
            value = data[at++];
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
    for (int x = 0; x < info.width; ++x) indices[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

bool check_pcx(const uint8_t* data, size_t length, PcxInfo* info) {
    if (!read_pcx_header(data, length, info)) return false;
    RowCount count{header_size, false, 0, 0};
    while (count.rows < info->height) {
        count_groups(data, length, info->bytes_per_line, &count);
        if (!finish_row(data, length, info->bytes_per_line, info->height, &count)) return false;
    }
    return true;
}

bool decode_pcx(const uint8_t* data, size_t length, PcxInfo* info, std::vector<uint8_t>* indices) {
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
