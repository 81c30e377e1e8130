// The palette of a PCX file: signature and encoding checked, the header's 16 colours, the
// 256-colour block 769 bytes before the end, components times 256.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "assets/assets.h"
#include "pcx_writer.h"
#include "temp_folder.h"

namespace {

using Palette = std::array<PaletteEntry, 256>;
// The low bytes are not zero, so no component times 256 can equal the marker; an entry still
// holding it was not written.
constexpr PaletteEntry marker{0x1234, 0x5678, 0x9ABC};

Palette marked() {
    Palette p;
    p.fill(marker);
    return p;
}

bool equal(const PaletteEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The largest byte gives 255 * 256 = 65280, which still fits in 16 bits.
PaletteEntry scaled(const uint8_t* rgb) {
    return PaletteEntry{uint16_t(rgb[0] * 256), uint16_t(rgb[1] * 256), uint16_t(rgb[2] * 256)};
}

// The palette that the loading rules give for these bytes, over a marked palette.
Palette expected_palette(const std::vector<uint8_t>& bytes) {
    Palette p = marked();
    // The size test comes first, so the signature and encoding bytes are not read from a file too
    // short to hold a header. A refused file leaves the markers in place.
    if (bytes.size() < 128 || bytes[0] != 10 || bytes[2] != 1) return p;
    // The header table starts at byte 16 with three bytes per colour, so entry 15 sits at bytes 61
    // to 63.
    for (int i = 0; i < 16; ++i) p[i] = scaled(&bytes[16 + 3 * i]);
    size_t n = bytes.size();
    // The block is one marker byte, 12, and 768 colour bytes. The file must have room for it after
    // the header, 897 bytes at least, so that header bytes are not taken for a marker.
    if (n >= 128 + 769 && bytes[n - 769] == 12) {
        // Overwrites the 16 header colours too, so a file with both tables ends up with the
        // block's.
        for (int i = 0; i < 256; ++i) p[i] = scaled(&bytes[n - 768 + 3 * i]);
    }
    return p;
}

// Starts from markers and ignores failure, so the caller sees exactly which entries the loader
// wrote.
Palette read_palette(const std::string& path) {
    Palette p = marked();
    read_pcx_palette(path.c_str(), p.data());
    return p;
}

void expect_palette(const Palette& got, const Palette& want, const std::string& what) {
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(equal(got[i], want[i])) << what << ": entry " << i;
    }
}

// The two tables disagree from the start, (200, 199, 198) against (1, 6, 11) for entry 0, so a
// test can tell which one was used.
PcxPicture picture_with_palettes() {
    PcxPicture p;
    for (int i = 0; i < 48; ++i) p.header_rgb[i] = uint8_t(200 - i);
    p.palette_rgb.resize(768);
    // The cast wraps modulo 256: i = 51 gives 256, stored as 0.
    for (int i = 0; i < 768; ++i) p.palette_rgb[i] = uint8_t(i * 5 + 1);
    return p;
}

}  // namespace

TEST(PcxPalette, TheEndBlockGivesAll256EntriesTimes256) {
    TempFolder folder{"mode13-assets", TempFolder::enter};
    PcxPicture picture = picture_with_palettes();
    // Puts the highest component value into the file; the last check expects it as 0xFF00, not
    // 0xFFFF.
    picture.palette_rgb[0] = 255;
    write_bytes("p.pcx", pcx_bytes(picture));
    Palette got = read_palette("p.pcx");
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(equal(got[i], scaled(&picture.palette_rgb[3 * i]))) << i;
    EXPECT_EQ(got[0].red, 0xFF00);
}

// Holds a function rather than the bytes, so the file is built when its test runs. The text serves
// for failure messages and, with underscores, for the test name.
struct FileCase {
    const char* what;
    std::vector<uint8_t> (*make)();
};

std::vector<uint8_t> normal() { return pcx_bytes(picture_with_palettes()); }
std::vector<uint8_t> wrong_signature() {
    auto b = normal();
    b[0] = 11;
    return b;
}
std::vector<uint8_t> wrong_encoding() {
    auto b = normal();
    b[2] = 0;
    return b;
}
std::vector<uint8_t> no_end_block() {
    PcxPicture p = picture_with_palettes();
    // An empty palette makes pcx_bytes leave out the marker as well as the colours.
    p.palette_rgb.clear();
    p.height = 40;  // long enough to hold a block, but it has none
    return pcx_bytes(p);
}
std::vector<uint8_t> short_header() {
    auto b = normal();
    // Cut inside the 128-byte header, though the signature, encoding and colour table are all
    // still present.
    b.resize(100);
    return b;
}
// Exactly header + block: the marker sits right after the header.
std::vector<uint8_t> shortest_with_block() {
    // The pixel data is dropped, leaving 897 bytes with the marker at 897 - 769 = 128.
    auto b = normal();
    std::vector<uint8_t> out(128 + 769);
    std::copy_n(b.begin(), 128, out.begin());
    std::copy_n(b.end() - 769, 769, out.begin() + 128);
    return out;
}
// One byte short of header + block: the byte 769 before the end is 12 but is not looked at.
std::vector<uint8_t> too_short_for_block() {
    auto b = shortest_with_block();
    // Removing the marker leaves 896 bytes, so 769 before the end is now byte 127, the last of the
    // header. The 16 header colours must still be loaded.
    b.erase(b.begin() + 128);
    b[127] = 12;
    return b;
}

class PcxPaletteFile : public ::testing::TestWithParam<FileCase> {};

// Writes the bytes to disk, loads them, and compares with expected_palette, which applies the same
// rules separately in memory.
TEST_P(PcxPaletteFile, FollowsTheReadingRules) {
    TempFolder folder{"mode13-assets", TempFolder::enter};
    std::vector<uint8_t> bytes = GetParam().make();
    write_bytes("p.pcx", bytes);
    expect_palette(read_palette("p.pcx"), expected_palette(bytes), GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PcxPaletteFile,
                         ::testing::Values(FileCase{"normal", normal}, FileCase{"wrong signature", wrong_signature},
                                           FileCase{"wrong encoding", wrong_encoding},
                                           FileCase{"no end block", no_end_block},
                                           FileCase{"short header", short_header},
                                           FileCase{"shortest with block", shortest_with_block},
                                           FileCase{"too short for block", too_short_for_block}),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "wrong signature" becomes
                             // wrong_signature.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(PcxPalette, TheHeaderTableAloneChangesOnlyEntries0To15) {
    TempFolder folder{"mode13-assets", TempFolder::enter};
    std::vector<uint8_t> bytes = no_end_block();
    write_bytes("p.pcx", bytes);
    Palette got = read_palette("p.pcx");
    EXPECT_TRUE(equal(got[0], scaled(&bytes[16])));
    // Entry 15 begins 15 * 3 = 45 bytes into the table.
    EXPECT_TRUE(equal(got[15], scaled(&bytes[16 + 45])));
    // The first entry past the header table must still hold the marker.
    EXPECT_TRUE(equal(got[16], marker));
}

TEST(PcxPalette, AMissingFileLeavesThePaletteUnchanged) {
    TempFolder folder{"mode13-assets", TempFolder::enter};
    expect_palette(read_palette("absent.pcx"), marked(), "absent");
}

// Applies the same comparison to existing files, and is skipped where the folder is absent.
TEST(PcxPalette, CorpusFilesFollowTheRules) {
    std::filesystem::path corpus = std::filesystem::path(MODE13_CORPUS) / "pcx";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::string path = entry.path().string();
        expect_palette(read_palette(path), expected_palette(read_bytes(path)), path);
        ++files;
    }
    // An empty folder would otherwise pass without comparing anything.
    EXPECT_GT(files, 0);
}
