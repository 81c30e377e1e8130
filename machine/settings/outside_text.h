// Text from outside the program (a setting's value, a word of an input script or a CUE
// sheet, a journal's header, a file name) as a message shows it: one short line that cannot
// steer the terminal, however long or strange the text is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace machine {

// About a line's worth: enough to recognise a value, never a megabyte of one.
constexpr size_t shown_text_limit = 80;
// A file name is cut only past the longest path the system opens, so that a message still
// names the file whole.
constexpr size_t shown_path_limit = 4096;

// The text's first `limit` characters, with "..." after them when it is longer; control
// characters, and bytes that are not part of a UTF-8 character, are written as \n, \r, \t
// or \xNN.
std::string shown_text(std::string_view text, size_t limit = shown_text_limit);
// A file name the same way, cut at shown_path_limit.
std::string shown_path(std::string_view path);

}  // namespace machine
