// Built with leak detection on: a sheet that the CUE library refuses leaves nothing behind
// (the library itself keeps what it had built when it refuses one), and the sheets that
// give a disc are freed with it.
#include <gtest/gtest.h>

#include <fstream>

#include "dos/disc_image.h"
#include "temp_folder.h"

namespace {

TEST(CueLeaks, RefusedAndAcceptedSheetsLeaveNothingAllocated) {
    TempFolder folder{"mode13-cue-leak"};
    std::ofstream(folder.file("track.bin"), std::ios::binary) << std::string(2352 * 20, '\1');
    const char* ended = "FILE \"track.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n";
    struct Case {
        std::string text;
        bool plays;
    };
    const Case cases[] = {
        // A track without an index, which the library refuses.
        {std::string(ended) + " TRACK 02 AUDIO\n", false},
        {ended, true},
        // Without its final line end, which the library alone would refuse.
        {std::string(ended).substr(0, std::string(ended).size() - 1), true},
    };
    for (const Case& c : cases) {
        std::string reason;
        auto disc = machine::disc::load_disc_text(c.text, folder.path().string(), &reason);
        EXPECT_EQ(bool(disc), c.plays) << c.text << ": " << reason;
    }
    // The leak check runs when the program ends, and fails it if anything was left.
}

}  // namespace
