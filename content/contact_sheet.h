// The contact sheet: one PNG of every generated picture, palette, texture frame and shape.
#pragma once

#include <string>

namespace content {

bool write_contact_sheet(const std::string& path);

}  // namespace content
