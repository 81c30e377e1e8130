// Outside text made safe to print: cut short and with its control characters escaped.
#include "settings/outside_text.h"

#include <cstdint>
#include <cstdio>

namespace machine {

namespace {

// The length of the UTF-8 character at the start of the text, or 0 when its bytes are not
// one (a stray continuation byte, a cut or overlong sequence, a surrogate, past U+10FFFF).
size_t utf8_length(std::string_view text) {
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
    auto continues = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        bool overlong = lead == 0xE0 && byte(1) < 0xA0;
        bool surrogate = lead == 0xED && byte(1) >= 0xA0;
        return continues(1) && continues(2) && !overlong && !surrogate ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        bool overlong = lead == 0xF0 && byte(1) < 0x90;
        bool too_large = lead == 0xF4 && byte(1) > 0x8F;
        return continues(1) && continues(2) && continues(3) && !overlong && !too_large ? 4 : 0;
    }
    return 0;
}

void append_escaped(std::string* out, uint8_t byte) {
    switch (byte) {
        case '\n': *out += "\\n"; return;
        case '\r': *out += "\\r"; return;
        case '\t': *out += "\\t"; return;
        default: {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            *out += code;
        }
    }
}

}  // namespace

std::string shown_text(std::string_view text, size_t limit) {
    std::string shown;
    size_t at = 0;
    for (size_t characters = 0; at < text.size() && characters < limit; ++characters) {
        size_t n = utf8_length(text.substr(at));
        auto lead = static_cast<uint8_t>(text[at]);
        // C1 controls (U+0080 to U+009F) steer a terminal as the C0 ones do.
        bool c1_control = n == 2 && lead == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0;
        if (n == 0 || c1_control || lead < 0x20 || lead == 0x7F) {
            for (size_t i = 0; i < (n == 0 ? 1 : n); ++i) append_escaped(&shown, static_cast<uint8_t>(text[at + i]));
            at += n == 0 ? 1 : n;
        } else {
            shown.append(text.substr(at, n));
            at += n;
        }
    }
    if (at < text.size()) shown += "...";
    return shown;
}

std::string shown_path(std::string_view path) { return shown_text(path, shown_path_limit); }

}  // namespace machine
