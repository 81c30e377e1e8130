// Opening the files the machine writes. An output is a regular file, or a name where nothing
// is yet: a FIFO, a device or a folder in its place is refused, and the open never waits (a
// FIFO without a reader would hold the run up for ever). A file the machine names itself (a
// still, a capture video) is made new, never written through a link already there.
#pragma once

#include <cstdio>
#include <string>

namespace machine {

enum class OutputCreation {
    replace,    // a regular file there is emptied and written anew; a link to one is followed
    append,     // a regular file there is written after what it holds; a link to one is followed
    exclusive,  // the name must be free: nothing there, not even a link
};

// A descriptor open for writing (blocking writes), or -1 with a few words of reason ("a
// FIFO, not a regular file", "exists", the system's own words); errno is EEXIST when an
// exclusive name is taken.
int open_output_file(const std::string& path, OutputCreation creation, std::string* why);
// The same as a stream for binary writing; nullptr with the reason.
std::FILE* open_output_stream(const std::string& path, OutputCreation creation, std::string* why);

// The words for a write that failed with this errno; "the disk may be full" when it says nothing.
std::string write_failure(int error);

}  // namespace machine
