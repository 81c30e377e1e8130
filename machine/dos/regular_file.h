// Opening the files the machine reads. Only a regular file is read: a directory, a FIFO or
// a device is refused like a missing file, and a FIFO without a writer never holds the
// machine up, since the check is made on a descriptor opened without waiting.
#pragma once

#include <cstddef>
#include <string>

namespace machine {

// A descriptor open for reading (blocking reads), or -1 with errno set (ENOENT for a file
// that is there but not a regular file) and, when `why` is given, a few words of reason.
int open_regular_file(const char* path, std::string* why = nullptr);

// The whole of a regular file, at most `limit` bytes. False, with a reason, when it
// is missing, not a regular file, larger than the limit or cannot be read to its end.
bool read_regular_file(const std::string& path, size_t limit, std::string* bytes, std::string* reason);

}  // namespace machine
