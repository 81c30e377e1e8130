// The files a run writes, checked against one another and against the files it reads before
// the show starts: two outputs that name one file (under two names, through a link, or a file
// of a PNG recording's folder) would write over each other and lose one, and an output that
// names an input (the journal replayed, the input script, the disc's sheet) would destroy it.
#pragma once

#include <string>

#include "settings/settings.h"

namespace machine::host {

// False, with a message naming both settings, when two of them name one file.
bool check_output_names(const Settings& s, std::string* error);

}  // namespace machine::host
