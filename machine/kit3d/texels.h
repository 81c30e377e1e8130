// Texel kinds: how a span turns its stepped texture coordinates into a texel's colour. Each
// kind takes 0.32 turns across and down and says how it steps them; every kind must pick the
// texel that the reference rasterizer picks for the same turns.
//   power of two sides (at most 2^16 texels): turns across kept, whose top bits are the
//     column; turns down scaled so that a shift by 16 and a mask give the row's first texel;
//   any size: turns kept and multiplied by the sides;
//   flat colour: no texture, the turns ignored.
#pragma once

#include <cstdint>

namespace machine::kit3d {

// The shifts and the mask of a power-of-two texture: its own, or fixed for square textures of
// 2^bits texels a side, the show's own sizes, which leave the pixel loop more registers.
struct TextureShifts {
    int column_shift, down_shift;  // 32 less the width's bits; from 0.32 turns down to rows * width
    uint32_t down_mask;
};
template <int bits>
struct SquareShifts {
    static constexpr int column_shift = 32 - bits, down_shift = 16 - 2 * bits;
    static constexpr uint32_t down_mask = ((1u << bits) - 1) << bits;
};

template <class Shifts>
struct PowerOfTwoTexels {
    const uint8_t* texels;
    [[no_unique_address]] Shifts shifts;  // takes no room when fixed
    uint32_t across(uint32_t turns) const { return turns; }
    uint32_t down(uint32_t turns) const { return turns >> shifts.down_shift; }
    uint8_t at(uint32_t U, uint32_t V) const {
        return texels[((V >> 16) & shifts.down_mask) | (U >> shifts.column_shift)];
    }
};
template <int bits>
using SquareTexels = PowerOfTwoTexels<SquareShifts<bits>>;

struct AnySizeTexels {
    const uint8_t* texels;
    uint32_t width, height;
    uint32_t across(uint32_t turns) const { return turns; }
    uint32_t down(uint32_t turns) const { return turns; }
    uint8_t at(uint32_t U, uint32_t V) const {
        return texels[(((V >> 16) * height) >> 16) * width + (((U >> 16) * width) >> 16)];
    }
};

struct FlatColour {
    uint8_t colour;
    uint32_t across(uint32_t) const { return 0; }
    uint32_t down(uint32_t) const { return 0; }
    uint8_t at(uint32_t, uint32_t) const { return colour; }
};

// Texture coordinates as a span steps them: across and down in one 64-bit sum, across in the
// upper half, each in the texel kind's own units. A carry out of down moves across by one
// unit, 2^-32 of a turn, far below a texel.
inline uint64_t packed(uint32_t across, uint32_t down) { return (uint64_t(across) << 32) + down; }
template <class Texels>
uint64_t packed(const Texels& texels, uint32_t across_turns, uint32_t down_turns) {
    return packed(texels.across(across_turns), texels.down(down_turns));
}

}  // namespace machine::kit3d
