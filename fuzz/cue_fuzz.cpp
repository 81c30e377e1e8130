// CUE sheets through the disc image reader: the sheet's first pass, the CUE library and
// the measuring of its files, then the table of contents and a read of every track.
// Run: fuzz_cue <corpus folder>, for instance a copy of the shared cue sheets.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/disc_image.h"

namespace {

// A folder with a few files for sheets to name: a raw image and a short one.
const std::string& image_folder() {
    static const std::string folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "mode13-fuzz-cue";
        std::filesystem::create_directories(path);
        for (auto [name, sectors] : {std::pair{"a.bin", 300}, std::pair{"b.bin", 3}}) {
            std::ofstream out(path / name, std::ios::binary);
            std::vector<char> sector(2352, 1);
            for (int i = 0; i < sectors; ++i) out.write(sector.data(), static_cast<std::streamsize>(sector.size()));
        }
        return path.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    auto disc = machine::disc::load_disc_text(text, image_folder(), &reason);
    if (!disc) return 0;
    int16_t frames[2 * 64];
    for (const machine::disc::TocEntry& track : disc->tracks) {
        disc->track_at(track.start);
        disc->read_frames(uint64_t{track.start} * machine::disc::frames_per_sector, frames, 64);
    }
    return 0;
}
