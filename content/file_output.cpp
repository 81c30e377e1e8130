// Whole-file output shared by the writers.
#include "file_output.h"

#include <cstdio>

namespace content {

namespace {

// fclose comes first in the return so the file is closed even after a short write; its result
// counts because buffered bytes may fail only then.
bool write_bytes(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    return write_bytes(path, bytes.data(), bytes.size());
}

// Binary mode keeps "\n" as one byte on every platform.
bool write_text_file(const std::string& path, std::string_view text) {
    return write_bytes(path, text.data(), text.size());
}

}  // namespace content
