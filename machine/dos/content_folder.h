// The folder the program runs in, as the home of its pictures, textures and shapes: chosen at
// start (the folder started in when it holds any, else MODE13_CONTENT, else the install's
// share/mode13, or the build's run folder beside the program), and a run that finds none is
// told so once, on standard error, before the program's own message.
#pragma once

#include <string>

namespace machine::content_folder {

// Moves the program into the folder of the show's files, after taking the settings' file
// names from the folder it was started in. Stays where it is when that folder holds the
// files, or when no folder does. False, with a message, when the chosen folder cannot be
// entered.
bool enter(std::string* error);

// A file the program asked for is not there. When it is a picture, texture or shape and the
// folder holds none at all, says which folder this is and where the program belongs (once).
void note_missing_file(const char* name);

}  // namespace machine::content_folder
