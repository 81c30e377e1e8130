// Readers of the kinds of value the settings take.
#include "settings/value_kinds.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace machine::kinds {

namespace {

// Faults the machine knows. A name ending in '=' takes a value.
const char* const known_faults[] = {
    "no-pointer", "kit2d-open=",      "spline",      "camera",       "offscreen-records", "offscreen1",
    "offscreen2", "no-cd-extensions", "cd-version=", "dos-memory=",  "dos-alloc-fail=",   "heap-fail=",
    "dpmi-call",  "zero-selector",    "no-disc",     "disc-changed", "cd-devlist",        "cue-child-stall",
};

bool all_digits(const std::string& text, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

// Digits alone: strtol would take a sign, blanks, "0x" and a leading 0 as octal. Nine
// digits fit in a long of 32 bits too (the browser build's).
bool read_number(const std::string& text, long* value) {
    if (text.size() > 9 || !all_digits(text, 0, text.size())) return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

bool read_hex_number(const std::string& text, long* value) {
    if (text.size() < 3 || text.size() > 9 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    for (size_t i = 2; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    *value = std::strtol(text.c_str() + 2, nullptr, 16);
    return true;
}

bool read_whole(const std::string& text, long least, long most, int* value) {
    long v;
    if (!read_number(text, &v) || v < least || v > most) return false;
    *value = static_cast<int>(v);
    return true;
}

// Checked digit by digit first: strtod alone would take blanks, signs, exponents, hex
// floats, "inf" and "nan". The program keeps the C locale, whose point is '.'.
bool read_real(const std::string& text, double least, double most, double* value) {
    size_t point = text.find('.');
    bool decimal = text.size() <= 32 && (point == std::string::npos
                                             ? all_digits(text, 0, text.size())
                                             : all_digits(text, 0, point) && all_digits(text, point + 1, text.size()));
    if (!decimal) return false;
    double v = std::strtod(text.c_str(), nullptr);
    if (!(v >= least && v <= most)) return false;
    *value = v;
    return true;
}

bool read_switch(const std::string& text, bool* value) {
    if (text == "on" || text == "1" || text == "yes" || text == "true") {
        *value = true;
        return true;
    }
    if (text == "off" || text == "0" || text == "no" || text == "false") {
        *value = false;
        return true;
    }
    return false;
}

bool read_time_of_day(const std::string& text, int* seconds) {
    // HH:MM:SS, two digits each: sscanf alone would take signs and blanks.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int h, m, s;
    char tail;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    *seconds = h * 3600 + m * 60 + s;
    return true;
}

// One to three digits, a point, two digits: sscanf would take signs and blanks inside.
bool read_cd_version(const std::string& text, int* version) {
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot > 3 || text.size() - dot != 3 || !all_digits(text, 0, dot) ||
        !all_digits(text, dot + 1, text.size()))
        return false;
    int major = std::atoi(text.substr(0, dot).c_str());
    int minor = std::atoi(text.substr(dot + 1).c_str());
    if (major > 255) return false;
    *version = major << 8 | minor;
    return true;
}

bool read_drive_letters(const std::string& text, std::string* letters) {
    std::string result;
    for (char c : text) {
        if (c == ',') continue;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (letter < 'A' || letter > 'Z' || result.find(letter) != std::string::npos) return false;
        result += letter;
    }
    if (result.empty()) return false;
    *letters = result;
    return true;
}

bool read_file_name(const std::string& text, std::string* name) {
    if (text.find_first_not_of(" \t") == std::string::npos) return false;
    *name = text;
    return true;
}

bool read_either(const std::string& text, const char* first, const char* second, bool* value) {
    if (text == first) *value = true;
    else if (text == second) *value = false;
    else return false;
    return true;
}

bool read_known_items(const std::string& text, bool (*known)(const std::string& item), std::string* refused) {
    for (const std::string& item : split_list(text)) {
        if (known(item)) continue;
        *refused = item;
        return false;
    }
    return true;
}

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
        size_t a = item.find_first_not_of(" \t");
        size_t b = item.find_last_not_of(" \t");
        if (a != std::string::npos) items.push_back(item.substr(a, b - a + 1));
    }
    return items;
}

bool read_fault_value(const std::string& name, const std::string& text, long* value) {
    long v;
    if (!(name == "cd-version" ? read_hex_number(text, &v) : read_number(text, &v))) return false;
    // The kit's error number 0 would mean that it opened; a version is 16 bits.
    if ((name == "kit2d-open" && v == 0) || (name == "cd-version" && v > 0xFFFF)) return false;
    *value = v;
    return true;
}

bool is_known_fault(const std::string& fault) {
    for (const char* known : known_faults) {
        size_t n = std::strlen(known);
        if (known[n - 1] == '=') {
            long v;
            if (fault.compare(0, n, known) == 0 && read_fault_value(std::string(known, n - 1), fault.substr(n), &v))
                return true;
        } else if (fault == known) {
            return true;
        }
    }
    return false;
}

bool is_known_debug_area(const std::string& area) {
    for (const char* known : {"kit2d", "kit3d", "cdrom", "sound", "window", "all"})
        if (area == known) return true;
    return false;
}

}  // namespace machine::kinds
