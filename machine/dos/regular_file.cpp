// Opening files for reading, refusing anything but a regular file.
#include "dos/regular_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace machine {

int open_regular_file(const char* path, std::string* why) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (why) *why = error == ENOENT ? "missing" : std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int error = errno;
        if (why) *why = std::strerror(error);
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool read_regular_file(const std::string& path, size_t limit, std::string* bytes, std::string* reason) {
    std::string why;
    int fd = open_regular_file(path.c_str(), &why);
    if (fd < 0) {
        *reason = why;
        return false;
    }
    // A file already larger than the limit is refused before a byte of it is read.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > limit) {
        *reason = "larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return false;
    }
    bytes->clear();
    char chunk[16384];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *reason = std::string("read error: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        if (bytes->size() + size_t(got) > limit) {
            *reason = "larger than " + std::to_string(limit) + " bytes";
            ::close(fd);
            return false;
        }
        bytes->append(chunk, size_t(got));
    }
    ::close(fd);
    return true;
}

}  // namespace machine
