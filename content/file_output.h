// Writes a whole file at once; false when it cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool write_text_file(const std::string& path, std::string_view text);

}  // namespace content
