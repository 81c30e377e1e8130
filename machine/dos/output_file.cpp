// Opening outputs: never blocking, never anything but a regular file.
#include "dos/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace machine {

namespace {

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

std::string open_failure(int error) {
    switch (error) {
        case EISDIR: return kind_of(S_IFDIR);
        case ENXIO: return "a FIFO without a reader or a device, not a regular file";
        case EEXIST: return "exists";
        case ELOOP: return "a link";
        default: return std::strerror(error);
    }
}

}  // namespace

int open_output_file(const std::string& path, OutputCreation creation, std::string* why) {
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    if (creation == OutputCreation::exclusive) flags |= O_EXCL | O_NOFOLLOW;
    if (creation == OutputCreation::append) flags |= O_APPEND;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        int error = errno;
        *why = open_failure(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = kind_of(st.st_mode);
        ::close(fd);
        return -1;
    }
    // Emptied only once it is known to be a regular file; writes wait as writes to a file do.
    int status = ::fcntl(fd, F_GETFL);
    if ((creation == OutputCreation::replace && ::ftruncate(fd, 0) != 0) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* open_output_stream(const std::string& path, OutputCreation creation, std::string* why) {
    int fd = open_output_file(path, creation, why);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        *why = std::strerror(errno);
        ::close(fd);
    }
    return stream;
}

std::string write_failure(int error) { return error == 0 ? "the disk may be full" : std::strerror(error); }

}  // namespace machine
