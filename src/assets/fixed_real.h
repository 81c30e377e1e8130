// Reals handed to the 3D kit: the show's single-precision values become 16.16 fixed point by
// multiplying by 65536.0 and truncating towards zero.
#pragma once

#include "platform/kit3d.h"

inline FixedReal to_fixed(double value) { return static_cast<FixedReal>(value * 65536.0); }
