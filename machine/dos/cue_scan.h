// A first pass over a CUE sheet, before it goes to the CUE library: it checks the numbers
// the library would take on trust (track and index numbers, minutes:seconds:frames) and
// collects what the library does not report (each FILE's type, each track's generated
// PREGAP and POSTGAP silence).
#pragma once

#include <string>
#include <vector>

namespace machine::cue {

enum class FileType { binary, motorola, sound };

struct SheetFile {
    std::string name;
    FileType type = FileType::binary;
};

struct SheetTrack {
    int number = 0;
    long pregap = 0;   // sectors of generated silence before the track
    long postgap = 0;  // sectors of generated silence after it
};

struct Sheet {
    std::vector<SheetFile> files;
    std::vector<SheetTrack> tracks;
};

// Largest sheet read; a real one is a few kilobytes.
constexpr size_t max_sheet_bytes = 1 << 20;

// False, with a reason, for a sheet that is not well formed.
bool scan_sheet(const std::string& text, Sheet* sheet, std::string* reason);

// "mm:ss:ff" as a count of sectors (75 a second); false unless ss < 60 and ff < 75.
bool parse_msf(const std::string& text, long* sectors);

// A FILE name made safe to open: separators unified, and refused (false) when it would
// name something outside the sheet's folder (absolute, a drive letter, "..").
bool safe_relative_name(const std::string& name, std::string* relative);

}  // namespace machine::cue
