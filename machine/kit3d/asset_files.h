// Finding and reading the kit's files. Shapes and textures are named by bare file name and
// found in the working directory, the kit's search path; a name never leads outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machine::kit3d {

// A plain file name: not empty, no '/', '\' or ':', no "..", no control characters.
bool is_bare_name(const std::string& name);

// Reads the whole file through the run-time library (so the open-file count stays right).
// False, with the reason, when the name is not bare, the file is missing or larger than limit.
bool read_asset(const std::string& name, size_t limit, std::vector<uint8_t>* bytes, std::string* reason);

// Reports a refused file on standard error when MODE13_DEBUG includes kit3d.
void report_refusal(const std::string& name, const std::string& reason);

}  // namespace machine::kit3d
