// The PCX reader against PCX files from elsewhere, with netpbm as the independent reader: the
// pictures of one plane at 1 or 8 bits give the same colour indices as netpbm (seen through a
// palette that tells the indices apart); every other file is refused and draws nothing.
#include "kit_fixture.h"

#include "kit2d/pcx.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct CorpusCase {
    const char* file;
    bool accepted;
    const char* why;
};
void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.file; }

std::filesystem::path corpus_file(const char* name) { return std::filesystem::path(MODE13_CORPUS) / "pcx" / name; }

std::vector<uint8_t> read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The independent reader's pixels of a PCX file as RGB triples (netpbm's pcxtoppm); empty
// when it fails.
std::vector<uint8_t> netpbm_pixels(const std::filesystem::path& path, int* width, int* height) {
    std::string command = "pcxtoppm '" + path.string() + "' 2>/dev/null";
    std::vector<uint8_t> out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
        pclose(pipe);
    }
    // "P6", width, height, maximum, each after white space, then one white space byte.
    int fields[3] = {0, 0, 0};
    size_t at = 2;
    if (out.size() < 2 || out[0] != 'P' || out[1] != '6') return {};
    for (int& field : fields) {
        while (at < out.size() && std::isspace(out[at])) ++at;
        while (at < out.size() && std::isdigit(out[at])) field = field * 10 + (out[at++] - '0');
    }
    if (fields[2] != 255 || at >= out.size()) return {};
    *width = fields[0];
    *height = fields[1];
    return std::vector<uint8_t>(out.begin() + long(at) + 1, out.end());
}

bool netpbm_present() { return std::system("pcxtoppm -version >/dev/null 2>&1") == 0; }

// Where the run-length rows end, by walking them.
size_t raster_end(const std::vector<uint8_t>& file, const machine::pcx::PcxInfo& info) {
    machine::pcx::PcxRowReader reader = machine::pcx::first_row(file.data(), file.size(), info);
    for (int y = 0; y < info.height; ++y) machine::pcx::read_row(&reader, nullptr);
    return reader.position;
}

// The file with a palette that tells colour indices apart, where every reader looks for it:
// 8-bit pictures get entry k = (k, 255 - k, 7k) right after their rows; 1-bit pictures get
// black for 0 and white for 1 in the header. Index i then shows as the colour of entry i
// (1-bit: entry 0 or 255 of the kit's rule).
std::vector<uint8_t> with_telling_palette(std::vector<uint8_t> file, const machine::pcx::PcxInfo& info) {
    if (info.bits_per_pixel == 1) {
        for (int c = 0; c < 3; ++c) {
            file[16 + c] = 0;
            file[19 + c] = 255;
        }
        return file;
    }
    file.resize(raster_end(file, info));
    file.push_back(12);
    for (int k = 0; k < 256; ++k) {
        file.push_back(uint8_t(k));
        file.push_back(uint8_t(255 - k));
        file.push_back(uint8_t(7 * k));
    }
    return file;
}

class PcxCorpusTest : public KitTest, public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(PcxCorpusTest, MatchesTheIndependentReaderOrIsRefused) {
    std::filesystem::path path = corpus_file(GetParam().file);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not found at " << MODE13_CORPUS;
    std::vector<uint8_t> file = read_whole(path);
    file.shrink_to_fit();
    machine::pcx::PcxInfo info;
    std::vector<uint8_t> indices;
    bool decoded = machine::pcx::decode_pcx(file.data(), file.size(), &info, &indices);
    ASSERT_EQ(decoded, GetParam().accepted) << GetParam().why;

    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    draw_pcx_image(file.data(), file.size(), nullptr, nullptr);
    if (!decoded) {
        EXPECT_EQ(screen_copy(), before);
        return;
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool inside = x < info.width && y < info.height;
            ASSERT_EQ(screen_pixel(x, y), inside ? indices[size_t(y) * info.width + x] : before[y * 320 + x])
                << x << "," << y;
        }

    if (!netpbm_present()) GTEST_SKIP() << "netpbm's pcxtoppm is not installed";
    std::filesystem::path telling = std::filesystem::path(testing::TempDir()) / ("kit2d_" + path.filename().string());
    std::vector<uint8_t> rewritten = with_telling_palette(file, info);
    std::ofstream(telling, std::ios::binary)
        .write(reinterpret_cast<const char*>(rewritten.data()), long(rewritten.size()));
    int width = 0, height = 0;
    std::vector<uint8_t> rgb = netpbm_pixels(telling, &width, &height);
    std::filesystem::remove(telling);
    ASSERT_EQ(width, info.width);
    ASSERT_EQ(height, info.height);
    ASSERT_EQ(rgb.size(), size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        int k = indices[i];
        const uint8_t want[3] = {uint8_t(k), uint8_t(info.bits_per_pixel == 1 ? k : 255 - k),
                                 uint8_t(info.bits_per_pixel == 1 ? k : 7 * k)};
        for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[i * 3 + c], want[c]) << "pixel " << i % width << "," << i / width;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PcxCorpusTest,
                         ::testing::Values(CorpusCase{"256-palette.pcx", true, "8 bits, rows padded to an even count"},
                                           CorpusCase{"ccbug_463951.pcx", true, "8 bits, filler before the palette"},
                                           CorpusCase{"odd_stride.pcx", true, "8 bits, odd bytes per line"},
                                           CorpusCase{"test-bpp8.pcx", true, "8 bits, odd width, one pad byte"},
                                           CorpusCase{"mono.pcx", true, "1 bit, three pad bytes per row"},
                                           CorpusCase{"pil184.pcx", true, "1 bit, window starting at (1, 1)"},
                                           CorpusCase{"test-bpp1.pcx", true, "1 bit, coloured header palette"},
                                           CorpusCase{"01r_00.pcx", false, "bytes per line below the width"},
                                           CorpusCase{"pcx_overrun.bin", false, "bytes per line below the width"},
                                           CorpusCase{"pcx_overrun2.bin", false, "two planes"},
                                           CorpusCase{"ossfuzz-4836216264589312.pcx", false, "encoding 32"},
                                           CorpusCase{"16color.pcx", false, "four planes"},
                                           CorpusCase{"p_4_planes.pcx", false, "four planes"},
                                           CorpusCase{"dice_rgba.pcx", false, "four planes"},
                                           CorpusCase{"24bit.pcx", false, "three planes"},
                                           CorpusCase{"test-bpp24.pcx", false, "three planes"},
                                           CorpusCase{"indexed4.pcx", false, "4 bits per pixel"},
                                           CorpusCase{"test-bpp4.pcx", false, "4 bits per pixel"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
