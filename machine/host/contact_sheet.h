// The contact sheet: one picture of the whole show, a frame from the middle of each of its
// 34 phases in order, each shown at 4:3 and labelled with its phase and show time; a phase
// that presents no frame gets an empty cell saying so (or that it lies before the start phase).
#pragma once

#include <string>

namespace machine::host {

// Starts collecting; false, with a message, when the file cannot be written.
bool start_contact_sheet(const std::string& path, std::string* error);
// Writes the sheet (lost output when it cannot) and stops collecting.
void stop_contact_sheet();

}  // namespace machine::host
