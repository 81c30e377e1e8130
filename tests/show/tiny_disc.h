// A small audio disc image for runs that need a CD but not the show's own music: three
// silent tracks of two seconds in one BINARY file, with its CUE sheet.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Writes "tiny.cue" and "tiny.bin" into the folder and returns the CUE sheet's path.
inline std::string write_tiny_disc(const std::filesystem::path& folder) {
    constexpr int sectors_per_second = 75;
    constexpr int sector_bytes = 2352;
    std::filesystem::create_directories(folder);
    std::vector<char> silence(size_t(6) * sectors_per_second * sector_bytes, 0);
    std::ofstream(folder / "tiny.bin", std::ios::binary).write(silence.data(), silence.size());
    std::ofstream(folder / "tiny.cue") << "FILE \"tiny.bin\" BINARY\n"
                                          "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                          "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
                                          "  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n";
    return (folder / "tiny.cue").string();
}
