// Small disc images written by the tests: a BINARY file of audio tracks whose every sample
// is known, and its CUE sheet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

// The left (channel 0) or right sample of a frame of a track of the test discs.
int16_t test_sample(int track, uint64_t frame_in_track, int channel);

// Writes "<folder>/test.bin" and "<folder>/test.cue": one audio track per entry, each that
// many sectors long, tracks numbered from 1. Gives the sheet's path.
std::string write_test_disc(const std::filesystem::path& folder, const std::vector<uint32_t>& track_sectors);
