// The kinds of value a setting takes, each read from the text of its environment variable.
// Every reader gives false, and leaves *value as it was, when the text is not of its kind.
// Each reader is strict: numbers are decimal digits alone (no sign, no blank, no other base
// or exponent), so that a value means what it looks like or is refused.
#pragma once

#include <string>
#include <vector>

namespace machine::kinds {

// A whole number in decimal digits alone, at most nine (a leading 0 is a plain digit, not octal).
bool read_number(const std::string& text, long* value);
// "0x" and one to seven hexadecimal digits.
bool read_hex_number(const std::string& text, long* value);
// A decimal whole number within [least, most].
bool read_whole(const std::string& text, long least, long most, int* value);
// A decimal number, digits with at most one point between them ("70.086"), within [least, most].
bool read_real(const std::string& text, double least, double most, double* value);
// on/off, 1/0, yes/no, true/false.
bool read_switch(const std::string& text, bool* value);
// HH:MM:SS as seconds since midnight.
bool read_time_of_day(const std::string& text, int* seconds);
// "2.23" as the CD-ROM extensions report it: 2 in the high byte, 23 in the low.
bool read_cd_version(const std::string& text, int* version);
// "D", "DE" or "D,E": distinct letters A to Z, kept upper case in their order.
bool read_drive_letters(const std::string& text, std::string* letters);
// A file or folder name: anything but a name of blanks alone.
bool read_file_name(const std::string& text, std::string* name);

// One of two names: `first` gives true, `second` false.
bool read_either(const std::string& text, const char* first, const char* second, bool* value);
// A comma-separated list whose every item `known` accepts; else false, with *refused the
// first item it does not.
bool read_known_items(const std::string& text, bool (*known)(const std::string& item), std::string* refused);

// The items of a comma-separated list, spaces around each trimmed, empty items dropped.
std::vector<std::string> split_list(const std::string& text);
// A fault the machine knows: a name, or a name and "=N" for those that take a value. The
// README's list of faults names the same.
bool is_known_fault(const std::string& fault);
// The value of a fault that takes one, from the text after its '=': decimal, or "0x" and
// hexadecimal for the version a fault makes the CD-ROM extensions report.
bool read_fault_value(const std::string& name, const std::string& text, long* value);
// An area of MODE13_DEBUG: what each explains on standard error; "all" is every one.
bool is_known_debug_area(const std::string& area);

}  // namespace machine::kinds
