// Collects the middle frame of each phase while the show runs and lays them out at the end.
// The middle of a phase is known only when it ends, so the frames from the middle so far to
// the latest are kept: about half of the phase's frames, but never more than `most_kept`. A
// phase of more frames than that (a high refresh rate, or an unpaced display) keeps every
// second, fourth, ... frame of its later half, so that the frame shown lies near its middle.
#include "host/contact_sheet.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "content/tiny_font.h"
#include "devices/display.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "dos/rtl_state.h"
#include "host/crt_look.h"
#include "host/look.h"
#include "host/picture_conversion.h"
#include "host/png_recorder.h"
#include "host/presentation.h"
#include "settings/outside_text.h"
#include "settings/settings.h"

namespace machine::host {

namespace {

constexpr int phases = 34;
constexpr int columns = 6, rows = 6;
// The sheet's measures with sharp pixels; in the crt look each is three times as large, the
// smallest size at which the crt look shows its scan lines.
constexpr int cell_width = 320, picture_height = 240;  // 320 x 200 shown at 4:3
constexpr int label_height = 22, gap = 6;
constexpr int cell_height = picture_height + label_height;
constexpr int sheet_width = columns * cell_width + (columns + 1) * gap;
constexpr int sheet_height = rows * cell_height + (rows + 1) * gap;
constexpr int crt_scale = 3;

struct Frame {
    std::vector<uint8_t> pixels, dac;
    uint32_t ticks = 0;
};

// Exact for a phase of up to twice as many frames: at 70 Hz, 29 s, longer than any phase of
// the show, so that the sheet of a run at the display's rate shows each phase's very middle;
// at most 66 MB held, whatever the rate.
constexpr size_t most_kept = 1024;

struct KeptFrame {
    uint64_t index;  // in the phase
    Frame frame;
};

struct PhaseFrames {
    int phase = 0;
    uint64_t count = 0;   // frames seen in the phase
    uint64_t stride = 1;  // the frames kept are those whose index is a multiple of this
    std::deque<KeptFrame> kept;
};

std::string sheet_path;
bool crt = false;  // the cells in the crt look
int hook_id = 0;
bool collecting = false;
PhaseFrames current;
std::vector<Frame> middle(phases + 1);
std::vector<bool> has_middle(phases + 1);

void close_phase() {
    if (current.phase >= 1 && current.phase <= phases && !current.kept.empty()) {
        middle[current.phase] = std::move(current.kept.front().frame);
        has_middle[current.phase] = true;
    }
    current = PhaseFrames{};
}

void take_frame(const PresentedFrame& frame) {
    int phase = rtl::show_phase();
    if (phase != current.phase) {
        close_phase();
        current.phase = phase;
    }
    if (phase < 1 || phase > phases) return;
    uint64_t index = current.count++;
    if (index % current.stride == 0)
        current.kept.push_back(
            {index, Frame{std::vector<uint8_t>(frame.pixels, frame.pixels + display::width * display::height),
                          std::vector<uint8_t>(frame.dac, frame.dac + 768), frame.ticks}});
    // Frames before the middle so far are never wanted again; the latest always stays.
    while (current.kept.size() > 1 && current.kept.front().index < current.count / 2) current.kept.pop_front();
    if (current.kept.size() > most_kept) {
        current.stride *= 2;
        std::erase_if(current.kept, [](const KeptFrame& k) { return k.index % current.stride != 0; });
    }
}

struct Sheet {
    int scale = 1;  // crt_scale in the crt look
    int width = sheet_width * scale, height = sheet_height * scale;
    std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 24);

    explicit Sheet(int scale) : scale(scale) {}
    void put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    void fill(int x, int y, int w, int h, uint8_t grey) {
        for (int j = 0; j < h * scale; ++j)
            for (int i = 0; i < w * scale; ++i) put(x * scale + i, y * scale + j, grey, grey, grey);
    }
    // Text at twice the font's size (times the scale).
    void text(int x, int y, const std::string& s) {
        int size = 2 * scale;
        for (size_t n = 0; n < s.size(); ++n) {
            const uint8_t* glyph = content::glyph_rows(s[n]);
            for (int j = 0; j < content::glyph_height * size; ++j)
                for (int i = 0; i < content::glyph_width * size; ++i)
                    if (glyph[j / size] & (0x10 >> (i / size)))
                        put((x + static_cast<int>(n) * 6 * 2) * scale + i, y * scale + j, 230, 230, 230);
        }
    }
    // Each row of the picture shown 1.2 times as tall: output row y shows picture row y * 5 / 6.
    void picture(int x, int y, const Frame& f) {
        if (scale > 1) return crt_picture(x * scale, y * scale, f);
        for (int j = 0; j < picture_height; ++j) {
            const uint8_t* row = &f.pixels[static_cast<size_t>(j * 5 / 6) * display::width];
            for (int i = 0; i < cell_width; ++i) {
                const uint8_t* c = &f.dac[row[i] * 3];
                put(x + i, y + j, widen_dac_component(c[0]), widen_dac_component(c[1]), widen_dac_component(c[2]));
            }
        }
    }
    void crt_picture(int x, int y, const Frame& f) {
        int w = cell_width * scale, h = picture_height * scale;
        std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
        look.draw(f.pixels.data(), f.dac.data(), w, h, argb.data(), w, PixelOrder::argb);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                uint32_t p = argb[static_cast<size_t>(j) * w + i];
                put(x + i, y + j, static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
            }
    }
    CrtLook look;
};

std::string show_time(uint32_t ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%02u", ticks / 6000, ticks / 100 % 60, ticks % 100);
    return text;
}

Sheet lay_out() {
    Sheet sheet(crt ? crt_scale : 1);
    for (int phase = 1; phase <= phases; ++phase) {
        int x = gap + (phase - 1) % columns * (cell_width + gap);
        int y = gap + (phase - 1) / columns * (cell_height + gap);
        std::string label = "phase " + std::to_string(phase);
        if (has_middle[phase]) {
            sheet.picture(x, y, middle[phase]);
            label += "  " + show_time(middle[phase].ticks);
        } else {
            sheet.fill(x, y, cell_width, picture_height, 48);
            // A run from a start phase presents nothing before it.
            bool skipped = phase < settings().start_phase;
            sheet.text(x + 40, y + picture_height / 2 - 7, skipped ? "before the start phase" : "runs no frame");
        }
        sheet.text(x + 4, y + picture_height + 4, label);
    }
    return sheet;
}

bool write_sheet(const std::string& path, std::string* why) {
    Sheet sheet = lay_out();
    return write_rgb_png(path, sheet.width, sheet.height, sheet.rgb.data(), why);
}

}  // namespace

bool start_contact_sheet(const std::string& path, std::string* error) {
    stop_contact_sheet();
    std::string why;
    std::FILE* probe = open_output_stream(path, OutputCreation::replace, &why);
    if (!probe || std::fclose(probe) != 0) {
        *error = "mode13: MODE13_CONTACT_SHEET=" + shown_path(path) + " cannot be written" + (probe ? "" : " (" + why + ")");
        return false;
    }
    sheet_path = path;
    crt = current_look() == Look::crt;
    current = PhaseFrames{};
    middle.assign(phases + 1, Frame{});
    has_middle.assign(phases + 1, false);
    hook_id = add_frame_hook(take_frame);
    collecting = true;
    return true;
}

void stop_contact_sheet() {
    if (!collecting) return;
    collecting = false;
    remove_frame_hook(hook_id);
    close_phase();
    std::string why;
    if (!write_sheet(sheet_path, &why))
        report_lost_output("mode13: cannot write the contact sheet " + shown_path(sheet_path) + " (" + why + ")");
    middle.assign(phases + 1, Frame{});
}

}  // namespace machine::host
