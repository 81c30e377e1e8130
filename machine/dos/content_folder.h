// The folder the program runs in, as the home of its pictures, textures and shapes: a run
// started elsewhere is told so once, on standard error, before the program's own message.
#pragma once

namespace machine::content_folder {

// A file the program asked for is not there. When it is a picture, texture or shape and the
// folder holds none at all, says which folder this is and where the program belongs (once).
void note_missing_file(const char* name);

}  // namespace machine::content_folder
