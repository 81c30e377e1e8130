// The run-time library as the show sees it: clock, time of day, random numbers, formatted
// output, exit, heap and files. Every file the show opens goes through here, so that the
// count of files left open at exit is known.
#pragma once

#include <cstddef>
#include <cstdint>

// Hundredths of a second since the program started. Differences are taken as unsigned
// 32-bit values.
uint32_t read_clock();

struct LocalTime {
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..59
};
LocalTime read_local_time();

// The library's linear congruential generator: state = state * 1103515245 + 12345 (mod 2^32),
// value = bits 16 to 30 of the new state (0..32767).
constexpr int random_max = 32767;
int next_random();
void seed_random(uint32_t seed);

// Formatted output to standard output and standard error.
void print_out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Normal exit: flushes and closes the streams, then ends the process with this code
// (reported modulo 256, so -1 is seen as 255).
[[noreturn]] void exit_program(int code);

// Heap. A refused allocation gives nullptr.
void* heap_allocate(size_t size);
void heap_release(void* block);

// Files, opened relative to the working directory. A failed open gives nullptr and leaves
// the system's error code (a positive errno value) in last_file_error().
struct RtlFile;
RtlFile* open_file(const char* name, const char* mode);
size_t read_file(void* buffer, size_t size, size_t count, RtlFile* file);
int seek_file(RtlFile* file, long offset, int whence);  // whence as fseek; 0 on success
long tell_file(RtlFile* file);
void close_file(RtlFile* file);
int last_file_error();

// The size of a file from its directory entry; false (with last_file_error set) when the
// entry cannot be found.
bool file_size_of(const char* name, long* size);

// Files opened through open_file and not yet closed.
int open_file_count();

// The program's own entry point, which the run-time start-up calls once the machine is
// ready; its result is the exit code.
int program_main();

// Tells the machine which part of the show is running (0 when none), so that recordings
// and frame logs can be labelled. It changes nothing the show sees.
void report_show_phase(int phase);
