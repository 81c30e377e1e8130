// Drawing PCX pictures into the current port: the picture's top-left pixel (after skipping
// the source offset) lands at the target's corner, clipped to the target and the port, with
// the port's raster operation; in invert mode the whole covered rectangle is inverted.
// A picture that does not decode whole draws nothing.
#include "kit2d/kit_state.h"
#include "kit2d/pcx.h"
#include "platform/check.h"
#include "platform/rtl.h"

#include <cstdio>

#include "settings/settings.h"

namespace {

// A picture file that draws nothing, said on standard error when MODE13_DEBUG includes kit2d.
void report_pcx_refusal(const char* name, const char* why) {
    if (machine::debug_enabled("kit2d")) print_error("kit2d: refused \"%s\": %s\n", name, why);
}

}  // namespace

void draw_pcx_image(const uint8_t* data, size_t length, const Point* source_offset, const Rect* target) {
    using namespace machine::kit2d;
    using namespace machine::pcx;
    Canvas c;
    PcxInfo info;
    if (!current_canvas(&c) || !check_pcx(data, length, &info)) return;
    Box area = box_of(target ? *target : kit().current->port_rect);
    int skip_x = source_offset ? source_offset->x : 0, skip_y = source_offset ? source_offset->y : 0;
    // The picture's pixel (0, 0) in bitmap pixels.
    int left = area.x0 - skip_x - c.origin_x, top = area.y0 - skip_y - c.origin_y;
    Box shown = intersect(Box{left, top, left + info.width, top + info.height},
                          Box{area.x0 - c.origin_x, area.y0 - c.origin_y, area.x1 - c.origin_x, area.y1 - c.origin_y});
    shown = intersect(shown, Box{c.x0, c.y0, c.x1, c.y1});
    if (shown.empty()) return;
    if (c.raster_op == raster_invert) {
        for (int y = shown.y0; y < shown.y1; ++y)
            apply_colour(c.span(y, shown.x0, shown.x1 - shown.x0), shown.x1 - shown.x0, 0, raster_invert);
        return;
    }
    uint8_t* row = kit_scratch(size_t(info.bytes_per_line) + size_t(info.width));
    if (!row) return;
    uint8_t* indices = row + info.bytes_per_line;
    // The run taken from a row of indices lies inside the picture's width (the scratch
    // buffer around it is larger, so no sanitizer would see a run past it).
    MODE13_CHECK(shown.x0 >= left && shown.x1 <= left + info.width, "columns %d to %d of a picture at %d, %d wide",
                 shown.x0, shown.x1, left, info.width);
    PcxRowReader reader = first_row(data, length, info);
    for (int j = 0; top + j < shown.y1; ++j) {
        bool wanted = top + j >= shown.y0;
        read_row(&reader, wanted ? row : nullptr);
        if (!wanted) continue;
        row_to_indices(info, row, indices);
        apply_source(c.span(top + j, shown.x0, shown.x1 - shown.x0), indices + (shown.x0 - left), shown.x1 - shown.x0,
                     c.raster_op);
    }
}

// The file is read whole through the run-time library (so it is counted while open) into
// the kit's memory, then drawn as a picture held in memory.
void draw_pcx_file(const char* name, const Point* source_offset, const Rect* target) {
    using namespace machine::kit2d;
    if (!name) return;
    RtlFile* file = open_file(name, "rb");
    if (!file) {
        report_pcx_refusal(name, "missing, or not a regular file");
        return;
    }
    long size = -1;
    if (seek_file(file, 0, SEEK_END) == 0) size = tell_file(file);
    uint8_t* bytes = nullptr;
    bool whole = false;
    if (size > 0 && seek_file(file, 0, SEEK_SET) == 0) {
        bytes = static_cast<uint8_t*>(kit_allocate(size_t(size)));
        whole = bytes && read_file(bytes, 1, size_t(size), file) == size_t(size);
    }
    close_file(file);
    machine::pcx::PcxInfo info;
    const char* why = !whole ? (size == 0 ? "empty" : "cannot be read whole")
                             : machine::pcx::pcx_refusal(bytes, size_t(size), &info);
    if (why) report_pcx_refusal(name, why);
    else draw_pcx_image(bytes, size_t(size), source_offset, target);
    kit_release(bytes);
}
