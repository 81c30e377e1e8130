// BMP decoding with every length and index checked against the file it came from.
#include "kit3d/bmp_reader.h"

#include "kit3d/colour_map.h"

namespace machine::kit3d {

namespace {

// Turns a BMP file held in memory into a picture of kit colour indices, top row first. decode_bmp
// checks the header fields before later arithmetic relies on them, matches the palette to kit
// colours once, then fills the output row by row. Run-length data is first expanded by decode_rle
// into palette indices, which the row loop then looks up as it does stored ones. Refusals go
// through fail, which sets the reason and gives the false to return.
constexpr int64_t largest_side = 4096;
// The area limit can refuse what the side limit allows: 4096 x 1024 just fits, 4096 x 1025 does
// not.
constexpr int64_t largest_area = 4096 * 1024;

uint32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened before its shift, since as an int a value of 128 or more would run into
// the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

bool fail(std::string* reason, const char* text) {
    *reason = text;
    return false;
}

// Run-length data into an index picture (bottom row first); false on any step outside it.
bool decode_rle(const uint8_t* data, size_t size, int bits, int width, int height, std::vector<uint8_t>* indices) {
    size_t at = 0;
    int x = 0, y = 0;
    // Checks before it writes, so x may rest at width and y at height between codes. Runs never
    // wrap: pixels past the right edge fail until a code moves on to another row.
    auto put = [&](int value) {
        if (x >= width || y >= height) return false;
        (*indices)[size_t(y) * width + x++] = uint8_t(value);
        return true;
    };
    while (at + 2 <= size) {
        int count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // At 4 bits the value byte holds two alternating pixels, high half first: count 5 with
            // 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i)
                if (!put(bits == 8 ? value : (i & 1) ? value & 15 : value >> 4)) return false;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move
            if (at + 2 > size) return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
            // Landing exactly on width or height is allowed, since put refuses to write there.
            // Pixels jumped over keep the index 0 that decode_bmp filled in.
            if (x > width || y > height) return false;
        } else {  // a literal run of value pixels, padded to a 16-bit boundary
            size_t bytes = bits == 8 ? size_t(value) : (size_t(value) + 1) / 2;
            if (at + bytes > size) return false;
            for (int i = 0; i < value; ++i) {
                int v = bits == 8 ? data[at + i] : (i & 1) ? data[at + i / 2] & 15 : data[at + i / 2] >> 4;
                if (!put(v)) return false;
            }
            // Five 4-bit pixels take 3 bytes, so at moves on by 4.
            at += (bytes + 1) & ~size_t(1);
        }
    }
    return false;  // ran out of data before the end-of-picture code
}

}  // namespace

bool decode_bmp(const uint8_t* bytes, size_t size, DecodedPicture* picture, std::string* reason) {
    if (size < 18 || bytes[0] != 'B' || bytes[1] != 'M') return fail(reason, "not a BMP file");
    if (u32(bytes + 2) > size) return fail(reason, "file size field larger than the file");
    uint32_t pixel_offset = u32(bytes + 10);
    uint32_t header_size = u32(bytes + 14);
    bool core = header_size == 12;
    if (!(core || header_size == 16 || header_size == 40 || header_size == 52 || header_size == 56 ||
          header_size == 64 || header_size == 108 || header_size == 124))
        return fail(reason, "unknown header size");
    if (14 + size_t(header_size) > size) return fail(reason, "header cut short");
    const uint8_t* h = bytes + 14;
    int64_t width, height;
    uint32_t planes, bits, compression = 0, image_size = 0, colours_used = 0;
    if (core) {
        width = int16_t(u16(h + 4));
        height = int16_t(u16(h + 6));
        planes = u16(h + 8);
        bits = u16(h + 10);
    } else {
        width = int32_t(u32(h + 4));
        height = int32_t(u32(h + 8));
        planes = u16(h + 12);
        bits = u16(h + 14);
        // The 12 and 16 byte headers end before these fields, so the zeros set above stand:
        // uncompressed, no stated image size, a full palette.
        if (header_size >= 40) {
            compression = u32(h + 16);
            image_size = u32(h + 20);
            colours_used = u32(h + 32);
        }
    }
    bool top_down = height < 0;
    // Held in 64 bits, so even the lowest 32-bit height can be negated.
    if (top_down) height = -height;
    if (width <= 0 || height <= 0) return fail(reason, "width or height not positive");
    if (width > largest_side || height > largest_side || width * height > largest_area)
        return fail(reason, "picture too large");
    if (planes != 1) return fail(reason, "planes not 1");
    if (bits != 4 && bits != 8 && bits != 24) return fail(reason, "bits per pixel not 4, 8 or 24");
    bool rle = false;
    if (compression == 1 && bits == 8) rle = true;
    else if (compression == 2 && bits == 4) rle = true;
    else if (compression != 0) return fail(reason, "unsupported compression");
    if (rle && top_down) return fail(reason, "run-length picture stored top-down");
    if (pixel_offset >= size) return fail(reason, "pixel data outside the file");
    // The subtraction cannot wrap, because pixel_offset was just found to be below size.
    if (image_size > size - pixel_offset) return fail(reason, "image size field larger than the file");

    // The palette, matched to the kit's colours.
    uint8_t palette[256] = {};
    int palette_count = 0;
    if (bits <= 8) {
        uint32_t most = 1u << bits;
        if (colours_used > most) return fail(reason, "more palette entries than the pixels can use");
        palette_count = int(colours_used ? colours_used : most);
        size_t entry = core ? 3 : 4;
        size_t start = 14 + size_t(header_size);
        // A palette may be shorter than declared only if it ends at the pixel data.
        size_t room = pixel_offset > start ? (pixel_offset - start) / entry : 0;
        // With a 40-byte header and pixels at offset 118, room is (118 - 54) / 4 = 16, so 256
        // declared entries become 16.
        if (size_t(palette_count) > room) palette_count = int(room);
        if (palette_count == 0) return fail(reason, "no palette");
        for (int i = 0; i < palette_count; ++i) {
            const uint8_t* e = bytes + start + i * entry;
            palette[i] = nearest_kit_colour(e[2], e[1], e[0]);
        }
    }

    const uint8_t* data = bytes + pixel_offset;
    size_t data_size = size - pixel_offset;
    int w = int(width), ht = int(height);
    // A failure after this point leaves the picture resized and perhaps partly filled, so its
    // contents count only when the result is true.
    picture->width = w;
    picture->height = ht;
    picture->pixels.assign(size_t(w) * ht, 0);
    std::vector<uint8_t> indices;  // palette indices, bottom row first
    if (rle) {
        if (image_size && image_size < data_size) data_size = image_size;
        indices.assign(size_t(w) * ht, 0);
        if (!decode_rle(data, data_size, int(bits), w, ht, &indices))
            return fail(reason, "run-length data runs outside the picture");
    }
    // Stored rows are padded to 4 bytes: 10 pixels of 4 bits make 40 bits, and (40 + 31) / 32 * 4
    // gives 8 bytes.
    size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    if (!rle && stride * ht > data_size) return fail(reason, "pixel data cut short");
    for (int row = 0; row < ht; ++row) {
        int stored_row = top_down ? row : ht - 1 - row;  // the file's row that is picture row `row`
        uint8_t* out = picture->pixels.data() + size_t(row) * w;
        if (bits == 24) {
            const uint8_t* in = data + stride * stored_row;
            for (int x = 0; x < w; ++x) out[x] = nearest_kit_colour(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int index;
            if (rle) {
                index = indices[size_t(ht - 1 - row) * w + x];
            } else {
                const uint8_t* in = data + stride * stored_row;
                index = bits == 8 ? in[x] : (x & 1) ? in[x / 2] & 15 : in[x / 2] >> 4;
            }
            // The bound is the count after any shortening above, so an index into the unread rest
            // of the table is refused.
            if (index >= palette_count) return fail(reason, "pixel index past the palette");
            out[x] = palette[index];
        }
    }
    return true;
}

}  // namespace machine::kit3d
