// The run-time library: clock and time of day, the generator, output, exit, heap and files.
#include "platform/rtl.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/clock.h"
#include "dos/content_folder.h"
#include "dos/host_hooks.h"
#include "dos/regular_file.h"
#include "dos/rtl_state.h"
#include "dos/lost_output.h"
#include "dos/run_signals.h"
#include "settings/settings.h"

struct RtlFile {
    std::FILE* stream;
};

namespace machine::rtl {
namespace {
uint32_t random_state = 1;
int files_open = 0;
int file_error = 0;
long heap_allocations = 0;
int phase = 0;
}  // namespace

void reset() {
    random_state = 1;
    files_open = 0;
    file_error = 0;
    heap_allocations = 0;
    phase = 0;
}

int show_phase() { return phase; }
}  // namespace machine::rtl

using namespace machine::rtl;

uint32_t read_clock() { return machine::clock::read_ticks(); }

LocalTime read_local_time() {
    long seconds = machine::clock::start_time_of_day() + static_cast<long>(machine::clock::now_us() / 1000000);
    seconds %= 24 * 3600;
    return LocalTime{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60)};
}

int next_random() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int>((random_state >> 16) & 0x7fff);
}

void seed_random(uint32_t seed) { random_state = seed; }

void print_out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void print_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void exit_program(int code) {
    machine::run_signals::note_run_ending();
    std::fflush(stdout);
    std::fflush(stderr);
    machine::host_hooks::shut_down();
    // Output that could not be written, or input refused at the end, outweighs the show's own code.
    std::exit(machine::run_exit_code(code));
}

void* heap_allocate(size_t size) {
    ++heap_allocations;
    long refused;
    if (machine::fault_value("heap-fail", &refused) && refused == heap_allocations) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void heap_release(void* block) { std::free(block); }

// A file opened only for reading must be a regular file, so that its size is known and a
// FIFO cannot hold the program up.
static std::FILE* open_stream(const char* name, const char* mode) {
    if (mode[0] != 'r' || std::strchr(mode, '+')) return std::fopen(name, mode);
    int fd = machine::open_regular_file(name);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

RtlFile* open_file(const char* name, const char* mode) {
    machine::clock::let_host_run();
    std::FILE* stream = open_stream(name, mode);
    if (!stream) {
        file_error = errno;
        if (file_error == ENOENT) machine::content_folder::note_missing_file(name);
        return nullptr;
    }
    ++files_open;
    return new RtlFile{stream};
}

size_t read_file(void* buffer, size_t size, size_t count, RtlFile* file) {
    if (!file) return 0;
    size_t n = std::fread(buffer, size, count, file->stream);
    if (n < count && std::ferror(file->stream)) file_error = errno;
    return n;
}

int seek_file(RtlFile* file, long offset, int whence) { return file ? std::fseek(file->stream, offset, whence) : -1; }

long tell_file(RtlFile* file) { return file ? std::ftell(file->stream) : -1; }

void close_file(RtlFile* file) {
    if (!file) return;
    std::fclose(file->stream);
    delete file;
    --files_open;
}

int last_file_error() { return file_error; }

bool file_size_of(const char* name, long* size) {
    struct stat st {};
    if (::stat(name, &st) != 0) {
        file_error = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {  // refused by open_file too: it counts as missing
        file_error = ENOENT;
        return false;
    }
    *size = static_cast<long>(st.st_size);
    return true;
}

int open_file_count() { return files_open; }

void report_show_phase(int new_phase) { phase = new_phase; }
