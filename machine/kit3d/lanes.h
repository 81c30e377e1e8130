// Values side by side in one register (a GCC and Clang extension), for the kit's sums that are
// worked out several at a time: each lane gets the same operations, and so the same bits, as
// the one-at-a-time sum.
#pragma once

#include <cstdint>
#include <cstring>

namespace machine::kit3d {

typedef float Float2 __attribute__((vector_size(8)));
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t Uint4 __attribute__((vector_size(16)));
typedef uint64_t Uint2 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef int64_t Long2 __attribute__((vector_size(16)));

// Four floats from memory that need not be aligned.
inline Float4 load4(const float* from) {
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

}  // namespace machine::kit3d
