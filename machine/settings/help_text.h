// What the program says about itself: the usage that --help prints and the man page, both
// made from the table of settings and the table of keys, so that they say what the README says.
#pragma once

#include <string>
#include <vector>

namespace machine {

// The keys and the mouse in a window, as the README's table of them says (a test holds the
// README to this table).
struct KeyRow {
    const char* input;
    const char* action;
};
const std::vector<KeyRow>& key_table();

// The program's version, e.g. "1.0.0".
const char* program_version();

// The text of --help: the usage, every setting as its option with its accepted values and
// default, and the keys.
std::string help_text();
// "mode13 1.0.0 (build ...)".
std::string version_text(const std::string& build_id);
// The man page (section 6) in roff.
std::string man_page();

}  // namespace machine
