// Conventional memory: one 1 MiB array with a first-fit paragraph allocator below 640 KiB.
#include "dos/conventional_memory.h"

#include <map>
#include <vector>

#include "platform/check.h"
#include "settings/settings.h"

namespace machine::conventional {

namespace {

// The first paragraph handed out: below it sit the interrupt vectors, the BIOS data area,
// DOS and the machine's own real-mode structures.
constexpr uint32_t first_free_paragraph = 0x0800;
constexpr uint32_t end_paragraph = 0xA000;  // 640 KiB

std::vector<uint8_t> memory(size_bytes);
// Blocks are keyed by first paragraph and never overlap, so walking the map in key order yields
// the gaps between them. Free memory is not recorded anywhere else.
std::map<uint32_t, uint32_t> allocated;  // first paragraph -> paragraphs
uint32_t limit_paragraph = end_paragraph;
long allocation_count = 0;

// The free stretches between the allocated blocks, in address order.
template <typename Visit>
void for_each_free_stretch(Visit visit) {
    // The cursor is the end of the last block seen. With one block of 0x10 paragraphs at 0x0900,
    // the visits are (0x0800, 0x100) and (0x0910, 0x96F0). A visitor that returns false ends the
    // walk.
    uint32_t cursor = first_free_paragraph;
    for (const auto& [first, count] : allocated) {
        if (first > cursor && !visit(cursor, first - cursor)) return;
        cursor = first + count;
    }
    if (limit_paragraph > cursor) visit(cursor, limit_paragraph - cursor);
}

}  // namespace

void reset() {
    std::fill(memory.begin(), memory.end(), 0);
    allocated.clear();
    allocation_count = 0;
    limit_paragraph = end_paragraph;
    long bytes;
    // The fault shrinks the pool to that many bytes, rounded down to paragraphs: 100 bytes give 6,
    // so the limit becomes 0x0806. Negative counts as 0, and a value reaching 640 KiB or beyond
    // changes nothing.
    if (fault_value("dos-memory", &bytes)) {
        long paragraphs = bytes < 0 ? 0 : bytes / paragraph_bytes;
        long limit = static_cast<long>(first_free_paragraph) + paragraphs;
        if (limit < static_cast<long>(end_paragraph)) limit_paragraph = static_cast<uint32_t>(limit);
    }
}

uint8_t* at(uint32_t linear) { return linear < size_bytes ? memory.data() + linear : nullptr; }

// Subtracting from the size, rather than adding to the address, keeps a huge length from wrapping
// round. An empty range exactly at the end still passes.
bool contains(uint32_t linear, size_t length) { return linear <= size_bytes && length <= size_bytes - linear; }

bool allocate(uint16_t paragraphs, uint16_t* segment, uint16_t* largest) {
    // Counted before the outcome is known, so failed requests also move the count that the fault
    // is compared with.
    ++allocation_count;
    long refused;
    bool refuse = fault_value("dos-alloc-fail", &refused) && refused == allocation_count;

    // 0 can mean "none found" because no stretch starts below first_free_paragraph.
    uint32_t found = 0;
    uint32_t biggest = 0;
    // The walk goes on after the first fit, since the largest stretch is needed too. A request for
    // 0 paragraphs never matches and so fails, with the largest size still reported.
    for_each_free_stretch([&](uint32_t first, uint32_t count) {
        if (count > biggest) biggest = count;
        if (!found && count >= paragraphs && paragraphs > 0) found = first;
        return true;
    });
    *largest = static_cast<uint16_t>(biggest > 0xFFFF ? 0xFFFF : biggest);
    if (refuse || !found) return false;
    MODE13_CHECK(found >= first_free_paragraph && found + paragraphs <= limit_paragraph,
                 "block of %u paragraphs at %#x past the limit %#x", unsigned(paragraphs), found, limit_paragraph);
    allocated[found] = paragraphs;
    *segment = static_cast<uint16_t>(found);
    return true;
}

// Erasing the entry is enough to merge the space with free neighbours, as stretches are worked out
// afresh on each allocation.
bool release(uint16_t segment) { return allocated.erase(segment) == 1; }

uint16_t block_paragraphs(uint16_t segment) {
    auto it = allocated.find(segment);
    return it == allocated.end() ? 0 : static_cast<uint16_t>(it->second);
}

int blocks_in_use() { return static_cast<int>(allocated.size()); }

}  // namespace machine::conventional
