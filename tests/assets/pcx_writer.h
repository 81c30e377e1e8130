// Small PCX files for the tests: 8 bits per pixel, one plane, run-length encoded, with the
// 16-colour header table and, where asked, the 256-colour block at the end.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct PcxPicture {
    int width = 8;
    int height = 2;
    uint8_t colour = 0;                // every pixel
    uint8_t header_rgb[48] = {};       // the 16-colour table
    std::vector<uint8_t> palette_rgb;  // 768 bytes, or empty for no block
};

inline std::vector<uint8_t> pcx_bytes(const PcxPicture& p) {
    std::vector<uint8_t> out(128, 0);
    int row_bytes = (p.width + 1) & ~1;
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = uint8_t(p.width - 1);
    out[9] = uint8_t((p.width - 1) >> 8);
    out[10] = uint8_t(p.height - 1);
    out[11] = uint8_t((p.height - 1) >> 8);
    for (int i = 0; i < 48; ++i) out[16 + i] = p.header_rgb[i];
    out[65] = 1;
    out[66] = uint8_t(row_bytes);
    out[67] = uint8_t(row_bytes >> 8);
    out[68] = 1;
    for (int y = 0; y < p.height; ++y) {
        for (int left = row_bytes; left > 0;) {
            int run = left < 63 ? left : 63;
            out.push_back(uint8_t(0xC0 | run));
            out.push_back(p.colour);
            left -= run;
        }
    }
    if (!p.palette_rgb.empty()) {
        out.push_back(12);
        out.insert(out.end(), p.palette_rgb.begin(), p.palette_rgb.end());
    }
    return out;
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
