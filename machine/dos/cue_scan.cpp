// The first pass over a CUE sheet: tokens per line, checked numbers, FILE types, gaps.
#include "dos/cue_scan.h"

#include <cctype>
#include <sstream>

#include "settings/outside_text.h"

namespace machine::cue {

namespace {

// Splits a line into words; a double-quoted word may hold spaces.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool parse_small_number(const std::string& text, int low, int high, int* value) {
    if (text.empty() || text.size() > 3) return false;
    int v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

bool known_mode(const std::string& mode) {
    for (const char* known :
         {"AUDIO", "CDG", "MODE1/2048", "MODE1/2352", "MODE2/2336", "MODE2/2352", "CDI/2336", "CDI/2352"})
        if (mode == known) return true;
    return false;
}

}  // namespace

bool parse_msf(const std::string& text, long* sectors) {
    int m = 0, s = 0, f = 0;
    size_t a = text.find(':');
    size_t b = a == std::string::npos ? a : text.find(':', a + 1);
    if (b == std::string::npos) return false;
    if (!parse_small_number(text.substr(0, a), 0, 999, &m) ||
        !parse_small_number(text.substr(a + 1, b - a - 1), 0, 59, &s) ||
        !parse_small_number(text.substr(b + 1), 0, 74, &f))
        return false;
    *sectors = (static_cast<long>(m) * 60 + s) * 75 + f;
    return true;
}

bool safe_relative_name(const std::string& name, std::string* relative) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos) return false;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    *relative = path;
    return true;
}

bool scan_sheet(const std::string& text, Sheet* sheet, std::string* reason) {
    Sheet result;
    std::istringstream lines(text);
    std::string line;
    int line_number = 0;
    auto fail = [&](const std::string& why) {
        *reason = "line " + std::to_string(line_number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++line_number;
        if (line.find('\0') != std::string::npos) return fail("not text");
        std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        std::string keyword = upper(words[0]);
        if (keyword == "FILE") {
            if (words.size() != 3) return fail("FILE needs a name and a type");
            std::string type = upper(words[2]);
            SheetFile file{words[1], FileType::binary};
            if (type == "BINARY") file.type = FileType::binary;
            else if (type == "MOTOROLA") file.type = FileType::motorola;
            else if (type == "WAVE" || type == "FLAC" || type == "OGG" || type == "AIFF") file.type = FileType::sound;
            else return fail("unknown FILE type " + shown_text(words[2]));
            result.files.push_back(file);
        } else if (keyword == "TRACK") {
            int number;
            if (words.size() != 3 || !parse_small_number(words[1], 1, 99, &number))
                return fail("TRACK needs a number from 1 to 99 and a mode");
            if (!known_mode(upper(words[2]))) return fail("unknown track mode " + shown_text(words[2]));
            if (result.files.empty()) return fail("TRACK before any FILE");
            if (!result.tracks.empty() && number != result.tracks.back().number + 1)
                return fail("track numbers must follow on from one another");
            result.tracks.push_back(SheetTrack{number, 0, 0});
        } else if (keyword == "INDEX") {
            int number;
            long at;
            if (words.size() != 3 || !parse_small_number(words[1], 0, 99, &number) || !parse_msf(words[2], &at))
                return fail("INDEX needs a number from 0 to 99 and mm:ss:ff");
            if (result.tracks.empty()) return fail("INDEX outside a track");
        } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
            long gap;
            if (words.size() != 2 || !parse_msf(words[1], &gap)) return fail(keyword + " needs mm:ss:ff");
            if (result.tracks.empty()) return fail(keyword + " outside a track");
            (keyword == "PREGAP" ? result.tracks.back().pregap : result.tracks.back().postgap) = gap;
        }
    }
    if (result.tracks.empty()) return fail("no tracks");
    *sheet = result;
    return true;
}

}  // namespace machine::cue
