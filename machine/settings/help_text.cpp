// The usage and the man page, written from the tables. The tables' texts are the README's,
// with `code` in backticks: the terminal shows it plain, the man page in bold.
#include "settings/help_text.h"

#include <cstdio>
#include <sstream>

#include "settings/command_line.h"
#include "settings/setting_table.h"

#ifndef MODE13_VERSION
#define MODE13_VERSION "0"
#endif

namespace machine {

namespace {

constexpr size_t line_width = 79;

const char* const summary =
    "a real-time audio-visual show for a 32-bit DOS PC, re-created for Linux with a stand-in of its platform";
const char* const options_explained =
    "Every setting is an option and an environment variable: --start-phase=20, --start-phase 20 and "
    "MODE13_START_PHASE=20 say the same, and an option wins over the environment. The on/off settings also take "
    "the option alone (--fullscreen) and with no- (--no-fullscreen). A value the program does not take, an unknown "
    "option or a stray argument ends it with exit code 64 before the show starts.";
const char* const files_explained =
    "The show reads its pictures (.pcx), textures (.bmp), shapes (.rwx) and disc image (mode13.cue) from the folder "
    "it is started in when that folder holds any picture, texture or shape, else from MODE13_CONTENT, else from the "
    "share/mode13 folder of its installation. Files named in settings, and every output, are taken from the folder "
    "it was started in.";

std::string without_backticks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '`') out += c;
    return out;
}

// Some meanings point to the README's sections after its table ("(below)", "(see "What a
// journal binds" below)"); the usage and the man page have no such sections.
std::string without_readme_pointers(const std::string& text) {
    const std::string tail = "below)";
    std::string out = text;
    for (size_t end = out.find(tail); end != std::string::npos; end = out.find(tail, end)) {
        size_t open = out.rfind('(', end);
        if (open == std::string::npos) {
            end += tail.size();
            continue;
        }
        size_t from = open > 0 && out[open - 1] == ' ' ? open - 1 : open;
        out.erase(from, end + tail.size() - from);
        end = from;
    }
    return out;
}

// Words filled into lines of the width, each line after the indent.
void fill(std::ostringstream& out, const std::string& text, size_t indent) {
    std::istringstream words(text);
    std::string word;
    size_t column = 0;
    while (words >> word) {
        if (column > indent && column + 1 + word.size() > line_width) {
            out << '\n';
            column = 0;
        }
        if (column == 0) {
            out << std::string(indent, ' ');
            column = indent;
        } else {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
    }
    out << '\n';
}

// Text for roff: its escape character and the minus sign written out, a line never begun
// with a control character, `code` in bold, and characters beyond ASCII as named glyphs.
std::string roff(const std::string& text) {
    std::string out;
    bool bold = false;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '`') {
            out += bold ? "\\fR" : "\\fB";
            bold = !bold;
        } else if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n')) {
            out += "\\&";
            out += static_cast<char>(c);
        } else if (c >= 0xC0 && c < 0xF0) {
            // A two- or three-byte UTF-8 sequence.
            int extra = c >= 0xE0 ? 2 : 1;
            unsigned code = c & (extra == 2 ? 0x0F : 0x1F);
            for (int k = 0; k < extra && i + 1 < text.size(); ++k) code = code << 6 | (text[++i] & 0x3F);
            char glyph[16];
            std::snprintf(glyph, sizeof glyph, "\\[u%04X]", code);
            out += glyph;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (bold) out += "\\fR";
    return out;
}

std::string option_with_value(const SettingRow& row) {
    std::string option = option_name(row.name);
    if (is_switch_setting(row)) return option + ", --no-" + option.substr(2);
    return option + "=VALUE";
}

}  // namespace

const std::vector<KeyRow>& key_table() {
    static const std::vector<KeyRow> rows = {
        {"Escape, or closing the window", "ends the show (the shutdown still runs; exit code 0), also while paused"},
        {"Space or Pause",
         "pauses the show and resumes it: the picture stays, the clock and the music stop together and go on from the "
         "same moment; the title says paused"},
        {"Page Down, Page Up",
         "to the start of the next or the previous phase: the show runs there fast and unseen, then plays on with the "
         "music from that point"},
        {"Home", "to the start of the show"},
        {"mouse position", "how fast the figures and shapes turn (still at the centre of the screen)"},
        {"left button", "the next palette (in the pan phases: a random other pan palette)"},
        {"right button", "early phases: switches between the two palette rotations; pan phases: reverses the pan"},
        {"Alt+Enter", "full screen on and off (the mouse is grabbed only in full screen)"},
        {"F9", "sharp pixels or the crt look (above); the window's title says \"crt look\" while it shows it"},
        {"Ctrl+F5",
         "a still of the display into the capture folder (`MODE13_CAPTURE_DIR`), as an indexed PNG with the "
         "display's palette and its 5:6 pixel aspect; prints its path (in a browser: a download)"},
        {"Ctrl+F7",
         "starts a video with the music into the capture folder; Ctrl+F7 again ends it (one picture per refresh of "
         "the real clock, at 70.086 a second; in a browser: a WebM download)"},
    };
    return rows;
}

const char* program_version() { return MODE13_VERSION; }

std::string help_text() {
    std::ostringstream out;
    out << "Usage: mode13 [OPTION]...\n";
    fill(out, std::string("mode13: ") + summary + ".", 0);
    out << '\n';
    fill(out, options_explained, 0);
    out << "\nOptions:\n";
    out << "  --help\n      prints this and exits\n";
    out << "  --version\n      prints the version and the build's id (the one journals carry) and exits\n";
    for (const SettingRow& row : setting_table()) {
        out << "  " << option_with_value(row) << "   (" << row.name << ")\n";
        fill(out, std::string("takes ") + row.accepted + "; default: " + without_backticks(row.default_text), 6);
        fill(out, without_backticks(without_readme_pointers(row.help)), 6);
    }
    out << "\nKeys (in a window):\n";
    for (const KeyRow& key : key_table()) {
        out << "  " << key.input << '\n';
        fill(out, without_backticks(key.action), 6);
    }
    out << '\n';
    fill(out, files_explained, 0);
    return out.str();
}

std::string version_text(const std::string& build_id) {
    return std::string("mode13 ") + program_version() + " (build " + build_id + ")\n";
}

std::string man_page() {
    std::ostringstream out;
    out << ".TH MODE13 6 \"\" \"mode13 " << program_version() << "\" \"Games\"\n";
    out << ".SH NAME\nmode13 \\- " << roff(summary) << "\n";
    out << ".SH SYNOPSIS\n.B mode13\n[\\fIOPTION\\fR]...\n";
    out << ".SH DESCRIPTION\n"
        << roff("mode13 plays a music video computed while it plays: 34 phases in step with track 3 of an audio CD "
                "(a generated disc image), 2D figures in invert mode over pictures, palette cycling, and textured, "
                "morphing, reflection-mapped 3D shapes, steered by the mouse. With a display it opens a window and "
                "plays the music through the sound device; without one it runs headless.")
        << "\n.PP\n"
        << roff(options_explained) << "\n";
    out << ".SH OPTIONS\n";
    out << ".TP\n.B \\-\\-help\nPrints the usage, the settings and the keys, and exits.\n";
    out << ".TP\n.B \\-\\-version\nPrints the version and the build's id (the one journals carry), and exits.\n";
    for (const SettingRow& row : setting_table()) {
        std::string option = option_name(row.name);
        out << ".TP\n";
        if (is_switch_setting(row)) out << "\\fB" << roff(option) << "\\fR, \\fB\\-\\-no\\-" << roff(option.substr(2));
        else out << "\\fB" << roff(option) << "\\fR=\\fIVALUE";
        out << "\\fR (\\fB" << roff(row.name) << "\\fR)\n";
        out << roff(std::string("Takes ") + row.accepted + "; default: " + row.default_text + ".") << "\n.br\n";
        out << roff(without_readme_pointers(row.help)) << "\n";
    }
    out << ".SH KEYS\nIn a window:\n";
    for (const KeyRow& key : key_table()) out << ".TP\n.B " << roff(key.input) << "\n" << roff(key.action) << "\n";
    out << ".SH FILES\n" << roff(files_explained) << "\n";
    out << ".SH ENVIRONMENT\n"
        << roff("Each setting above is also the environment variable named beside its option, e.g. MODE13_SCALE=3.")
        << "\n";
    return out.str();
}

}  // namespace machine
