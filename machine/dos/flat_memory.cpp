// The flat address space: conventional memory below 1 MiB, host memory mapped above it.
#include "dos/flat_memory.h"

#include <algorithm>
#include <map>
#include <vector>

#include "dos/conventional_memory.h"

namespace machine::flat {

namespace {

constexpr uint32_t window_bits = 20;
constexpr uintptr_t window_size = uintptr_t{1} << window_bits;
constexpr uint32_t window_count = 1u << (32 - window_bits);  // 4096 windows of 1 MiB

// Linear window n (n >= 1) shows host memory from window_host[n]. Each host window is
// given two consecutive linear windows, itself and the host window after it, so that an
// object that starts in one window and runs into the next stays contiguous in linear space.
std::vector<uintptr_t> window_host(window_count, 0);
std::map<uintptr_t, uint32_t> host_window;  // host window base -> its first linear window
uint32_t next_window = 1;

constexpr uint16_t flat_selector = 0x000F;  // descriptor 1 of the local table, ring 3
std::map<uint16_t, uint32_t> selectors;     // selector -> base
uint16_t next_descriptor = 2;

bool is_conventional(const void* pointer) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* base = conventional::at(0);
    return p >= base && p < base + conventional::size_bytes;
}

}  // namespace

void reset() {
    selectors.clear();
    selectors[flat_selector] = 0;
    next_descriptor = 2;
}

uint16_t data_selector() { return flat_selector; }

uint16_t create_selector(uint32_t base) {
    for (int tries = 0; tries < 8190; ++tries) {
        uint16_t descriptor = next_descriptor;
        next_descriptor = next_descriptor >= 8191 ? 2 : next_descriptor + 1;
        uint16_t selector = static_cast<uint16_t>(descriptor << 3 | 7);
        if (!selectors.count(selector)) {
            selectors[selector] = base;
            return selector;
        }
    }
    return 0;
}

bool free_selector(uint16_t selector) {
    if (selector == flat_selector) return false;
    return selectors.erase(selector) == 1;
}

bool selector_base(uint16_t selector, uint32_t* base) {
    auto it = selectors.find(selector);
    if (it == selectors.end()) return false;
    *base = it->second;
    return true;
}

uint32_t linear_of(const void* pointer) {
    if (is_conventional(pointer))
        return static_cast<uint32_t>(static_cast<const uint8_t*>(pointer) - conventional::at(0));
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    uintptr_t host_base = address & ~(window_size - 1);
    auto it = host_window.find(host_base);
    if (it == host_window.end()) {
        if (next_window + 1 >= window_count) return 0;
        window_host[next_window] = host_base;
        window_host[next_window + 1] = host_base + window_size;
        it = host_window.emplace(host_base, next_window).first;
        next_window += 2;
    }
    return (it->second << window_bits) | static_cast<uint32_t>(address - host_base);
}

uint8_t* host_at(uint32_t linear) {
    if (linear < conventional::size_bytes) return conventional::at(linear);
    uintptr_t host_base = window_host[linear >> window_bits];
    if (!host_base) return nullptr;
    return reinterpret_cast<uint8_t*>(host_base + (linear & (window_size - 1)));
}

namespace {

// Visits the range in pieces that each lie in one window (or in conventional memory).
template <typename Piece>
bool for_each_piece(uint32_t linear, size_t length, Piece piece) {
    if (length > (uint64_t{1} << 32) - linear) return false;
    size_t done = 0;
    while (done < length) {
        uint32_t at = linear + static_cast<uint32_t>(done);
        uint32_t window_end = at < conventional::size_bytes ? conventional::size_bytes
                                                            : ((at >> window_bits) + 1) << window_bits;
        size_t n = std::min<size_t>(length - done, (window_end == 0 ? 0x100000000ull : window_end) - at);
        uint8_t* host = host_at(at);
        if (!host) return false;
        piece(host, done, n);
        done += n;
    }
    return true;
}

}  // namespace

bool read_linear(uint32_t linear, void* out, size_t length) {
    uint8_t* to = static_cast<uint8_t*>(out);
    bool mapped = for_each_piece(linear, length, [](uint8_t*, size_t, size_t) {});
    if (!mapped) return false;
    return for_each_piece(linear, length,
                          [&](uint8_t* host, size_t done, size_t n) { std::copy(host, host + n, to + done); });
}

bool write_linear(uint32_t linear, const void* in, size_t length) {
    const uint8_t* from = static_cast<const uint8_t*>(in);
    bool mapped = for_each_piece(linear, length, [](uint8_t*, size_t, size_t) {});
    if (!mapped) return false;
    return for_each_piece(linear, length,
                          [&](uint8_t* host, size_t done, size_t n) { std::copy(from + done, from + done + n, host); });
}

}  // namespace machine::flat
