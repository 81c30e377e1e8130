// The show's clock facts, said once: the timeline runs its phases by them, and the music
// generator puts its changes of section on them, so that picture and sound change together.
#pragma once

#include <cstdint>

// Ticks between resuming the track and the time origin of every mark: a mark of t ticks
// falls t + pre_roll_ticks into the track.
constexpr uint32_t pre_roll_ticks = 97;
// Ticks after the time origin before the first intro frame.
constexpr uint32_t intro_wait_ticks = 20;

constexpr int phase_count = 34;
// The mark (ticks after the time origin) at which each phase ends, by phase number; entry 0
// is unused. open_ended marks a phase that ends when a scene or the palette engine sets
// effect_done.
constexpr uint32_t open_ended = 0;
// A table laid out by hand, a row a line:
// clang-format off
constexpr uint32_t phase_marks[phase_count + 1] = {
    0,                                                     // no phase 0
    380,   736,   1082,  1438,                             // 1 to 4: intro bars
    2466,  3850,  5910,                                    // 5 to 7: rotating stars
    6260,  6600,  6940,  7290,                             // 8 to 11: wave lines
    8673,                                                  // 12: orbiting discs
    open_ended,                                            // 13: row reveal
    10050, 11167,                                          // 14, 15: shape approach
    open_ended,                                            // 16: wipe
    12530,                                                 // 17: animated texture
    open_ended,                                            // 18: row reveal in the floor's colours
    12671, 14161, 15540, 16908, 18265,                     // 19 to 23: shape over background
    19670, open_ended,                                     // 24, 25: reflective shape
    23761,                                                 // 26: twin shapes
    25158, 26540, 27895,                                   // 27 to 29: quadrant pan
    29260, 30635,                                          // 30, 31: animated texture
    32010, 32720,                                          // 32, 33: quadrant pan
    open_ended,                                            // 34: the final fade
};
// clang-format on
