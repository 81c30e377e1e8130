// Ports: the current port and its rectangle, origin, clip rectangle, pen and raster operation.
#include "kit2d/kit_state.h"

namespace {

using namespace machine::kit2d;

// A clip rectangle wide enough to clip nothing, with room to move with the origin.
constexpr Rect open_clip{-16384, -16384, 16384, 16384};

Rect shifted(const Rect& r, int dx, int dy) {
    return Rect{clamp16(long(r.x0) + dx), clamp16(long(r.y0) + dy), clamp16(long(r.x1) + dx), clamp16(long(r.y1) + dy)};
}

}  // namespace

Port* current_port() { return kit().current; }
void make_port_current(Port* port) { kit().current = port; }
Bitmap* port_bitmap(const Port* port) { return port ? port->bitmap : nullptr; }

void init_port(Port* port) {
    if (!port) return;
    *port = Port{};
    port->clip_rect = open_clip;
    port->pen_width = port->pen_height = 1;
    port->pen_colour = 255;
    port->background_colour = 0;
    port->raster_op = raster_replace;
    kit().current = port;
}

void attach_bitmap(Bitmap* bitmap) {
    if (Port* port = kit().current) port->bitmap = bitmap;
}

void set_port_size(int width, int height) {
    Port* port = kit().current;
    if (!port) return;
    port->port_rect = Rect{port->origin.x, port->origin.y, clamp16(long(port->origin.x) + (width > 0 ? width : 0)),
                           clamp16(long(port->origin.y) + (height > 0 ? height : 0))};
}

void set_clip_rectangle(const Rect& rect) {
    if (Port* port = kit().current) port->clip_rect = rect;
}

Rect port_rectangle() {
    Port* port = kit().current;
    return port ? port->port_rect : Rect{0, 0, 0, 0};
}

// The port's pixels stay where they are; their local coordinates change, and the port and
// clip rectangles move with them so that they keep covering the same pixels.
void set_port_origin(int x, int y) {
    Port* port = kit().current;
    if (!port) return;
    int dx = x - port->origin.x, dy = y - port->origin.y;
    port->port_rect = shifted(port->port_rect, dx, dy);
    port->clip_rect = shifted(port->clip_rect, dx, dy);
    port->origin = Point{clamp16(x), clamp16(y)};
}

void set_pen_size(int width, int height) {
    if (Port* port = kit().current) {
        port->pen_width = clamp16(width > 0 ? width : 0);
        port->pen_height = clamp16(height > 0 ? height : 0);
    }
}

void set_pen_colour(int colour) {
    if (Port* port = kit().current) port->pen_colour = uint8_t(colour);
}

void set_background_colour(int colour) {
    if (Port* port = kit().current) port->background_colour = uint8_t(colour);
}

void set_raster_operation(int op) {
    if (Port* port = kit().current) port->raster_op = int16_t(op);
}
