// The page's settings (those its address gives, and those a page always has) checked before
// the show starts, by the same table the program reads them with, so that a mistake is named
// while the page offers to start; then handed to the program's environment, where its start-up
// reads them as the native program reads its process's.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "settings/settings.h"

namespace {

// "NAME=value" lines, from the page (malloc'd here, freed by the caller).
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(char*, page_settings_lines, (), {
    const text = globalThis.mode13page.settingsLines();
    const size = lengthBytesUTF8(text) + 1;
    const lines = _malloc(size);
    stringToUTF8(text, lines, size);
    return lines;
});
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_settings_checked, (const char* refusal), {
    globalThis.mode13page.settingsChecked(UTF8ToString(refusal));
});
// clang-format on

std::string take_lines() {
    char* lines = page_settings_lines();
    std::string text = lines;
    std::free(lines);
    return text;
}

}  // namespace

// Tells the page the refusal of its settings, or "" when the program would take them all.
extern "C" EMSCRIPTEN_KEEPALIVE void mode13_check_page_settings() {
    std::string error;
    if (machine::load_settings_from(take_lines(), &error)) error.clear();
    page_settings_checked(error.c_str());
}

// The program's environment becomes the page's settings: every MODE13_ variable of an
// earlier choice is dropped first.
extern "C" EMSCRIPTEN_KEEPALIVE void mode13_take_page_settings() {
    std::vector<std::string> dropped;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "MODE13_", 7) == 0) dropped.emplace_back(*entry, std::strcspn(*entry, "="));
    for (const std::string& name : dropped) unsetenv(name.c_str());
    std::string text = take_lines();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0) setenv(line.substr(0, eq).c_str(), line.c_str() + eq + 1, 1);
        at = end + 1;
    }
}
