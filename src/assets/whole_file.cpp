// PCX files held whole in memory: the intro pictures and the frames of the two animations,
// drawn later straight from their bytes.
#include <cerrno>

#include "assets/assets.h"
#include "platform/rtl.h"

namespace {

// Reads the file into a buffer of its size from the heap. On failure the slot is left
// empty and the negated system error code is returned; 0 on success.
int read_whole_file(const char* name, WholeFile* slot) {
    *slot = WholeFile{nullptr, 0};
    long size = 0;
    if (!file_size_of(name, &size)) return -last_file_error();
    auto* bytes = static_cast<uint8_t*>(heap_allocate(static_cast<size_t>(size)));
    if (!bytes) return -ENOMEM;
    RtlFile* file = open_file(name, "rb");
    if (!file) {
        heap_release(bytes);
        return -last_file_error();
    }
    size_t got = read_file(bytes, 1, static_cast<size_t>(size), file);
    close_file(file);
    if (got != static_cast<size_t>(size)) {
        heap_release(bytes);
        return -EIO;
    }
    *slot = WholeFile{bytes, size};
    return 0;
}

}  // namespace

void load_animation_frame(WholeFile* bank, int slot, const char* name) {
    int error = read_whole_file(name, &bank[slot]);
    if (error != 0) {
        print_out("File Load Error = %d\n", error);
        exit_program(1);
    }
}

void load_intro_picture(int slot, const char* name) { read_whole_file(name, &intro_pictures[slot]); }
