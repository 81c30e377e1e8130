// The 2D graphics kit as the show sees it: the 320 x 200 256-colour display and its palette,
// ports drawing on bitmaps, raster operations, fills, lines, ovals, PCX pictures, pictures
// held in memory, copies between ports, and the pointer device.
//
// Sections: types; opening and memory; palette; bitmaps and ports; drawing; pictures; pointer.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- types ---------------------------------------------------------------------------

// One palette colour: three 16-bit components, of which the top 6 bits reach the display.
struct PaletteEntry {
    uint16_t red, green, blue;
};

// A rectangle; x1 and y1 are exclusive.
struct Rect {
    int16_t x0, y0, x1, y1;
};

struct Point {
    int16_t x, y;
};

// The 12-byte header of a picture held in memory; the rows follow it.
// row_bytes = width + parity, rounded up to even.
struct PictureImageHeader {
    uint16_t width;
    uint16_t height;
    uint8_t parity;  // first-column parity
    uint8_t zero;
    uint16_t row_bytes;
    uint16_t bits_per_pixel;  // 8
    uint16_t planes;          // 1
};
static_assert(sizeof(PictureImageHeader) == 12);

// Raster operations of a port, on source S (picture pixel or pen colour) and present pixel D.
constexpr int raster_replace = 0;     // D = S
constexpr int raster_complement = 4;  // D = 255 - S
constexpr int raster_invert = 30;     // D = 255 - D, whatever is drawn

// A bitmap record. The show allocates the record; the kit fills in its memory.
struct Bitmap {
    int16_t width;
    int16_t height;
    int16_t bits_per_pixel;
    int16_t planes;
    int16_t device;   // which device the pixels belong to (the display, or memory)
    int16_t layout;   // how rows are laid out on that device
    int32_t pitch;    // bytes from one row to the next
    uint8_t* pixels;  // the kit's; nullptr until initialised
};

// A port: a drawing context on a bitmap. The show allocates the record; the kit fills it in.
struct Port {
    Bitmap* bitmap;
    Rect port_rect;  // in local coordinates
    Point origin;    // local coordinates of the port's top-left corner
    Rect clip_rect;  // in local coordinates
    int16_t pen_width, pen_height;
    uint8_t pen_colour;
    uint8_t background_colour;
    int16_t raster_op;
};

// A polygon of a point array: points first..last (inclusive), closed back to the first.
struct PolygonRecord {
    int16_t first_point;
    int16_t last_point;
    Rect bounds;
};

// Pointer devices that can be asked about, in the show's probe order.
enum class PointerKind : int {
    none = 0,              // closes a probe list
    serial_microsoft = 1,  // Microsoft serial-mouse protocol
    serial_mouse_systems = 2,
    dos_driver = 3,  // the DOS mouse driver, int 33h
};
struct PointerDevice {
    PointerKind kind;
    int io_port;    // serial ports only
    int interrupt;  // serial ports only
};

// ---- opening and memory --------------------------------------------------------------

// Opens the kit on a display of this size and depth; 0 on success, else the kit's error
// number.
int open_2d_kit(int width, int height, int bits_per_pixel, int planes);
void set_graphics_mode();
void close_2d_kit();

// The kit takes all its memory through these two operations of the system's.
using KitAllocate = void* (*)(size_t size);
using KitRelease = void (*)(void* block);
void set_kit_memory_operations(KitAllocate allocate, KitRelease release);

// ---- palette -------------------------------------------------------------------------

// Display colours first..last take entries 0..last-first. Refused (result nonzero, nothing
// written) when first > last or last > 255.
int write_palette_range(int first, int last, const PaletteEntry* entries);
// Display colours first..last into entries 0..last-first; refused likewise. Each 6-bit
// component c comes back as c << 10, so that writing it again changes nothing.
int read_palette_range(int first, int last, PaletteEntry* entries);

// ---- bitmaps and ports ---------------------------------------------------------------

// Records for bitmaps and ports, from the system's heap; nullptr when refused.
Bitmap* allocate_bitmap_record();
Port* allocate_port_record();
void release_bitmap_record(Bitmap* bitmap);
void release_port_record(Port* port);

// Gives a bitmap whose attributes are set zero-filled pixels of its own (pitch from its
// own width); 0 on success, else an error number.
int init_memory_bitmap(Bitmap* bitmap);
void close_bitmap(Bitmap* bitmap);

Port* current_port();
void make_port_current(Port* port);
Bitmap* port_bitmap(const Port* port);

// Makes the port current with the kit's defaults: no bitmap yet, origin (0, 0), pen 1 x 1
// of colour 255, background colour 0, raster operation 0.
void init_port(Port* port);
// These act on the current port.
void attach_bitmap(Bitmap* bitmap);
void set_port_size(int width, int height);
void set_clip_rectangle(const Rect& rect);
Rect port_rectangle();
void set_port_origin(int x, int y);
void set_pen_size(int width, int height);
void set_pen_colour(int colour);
void set_background_colour(int colour);
void set_raster_operation(int op);

// ---- drawing on the current port -----------------------------------------------------

void set_rectangle(Rect* rect, int x0, int y0, int x1, int y1);  // ordered so x0<=x1, y0<=y1
void erase_rectangle(const Rect& rect);                          // background colour, always in replace mode
// Pattern 0..31, 8 x 8, 1 bits pen colour, 0 bits background colour, anchored to the
// port's corner; always replaces. A pattern of 32 or more is an error (nonzero result)
// and pattern 1 is used.
int fill_rectangle_with_pattern(const Rect& rect, int pattern);
void fill_polygons(int count, const PolygonRecord* records, const Point* points);
void draw_polyline(int count, const Point* points);
void fill_oval(const Rect& rect);

// Copies between ports; the size is the smaller of the two rectangles, and the destination
// port's raster operation applies.
void copy_pixels(const Port* source, Port* destination, const Rect& source_rect, const Rect& destination_rect);

// ---- pictures ------------------------------------------------------------------------

// Bytes that a picture of this rectangle takes in memory, header included.
long image_size(const Rect& rect);
// Top-left at the rectangle's corner, clipped to it and to the port.
void write_image(const Rect& rect, const void* image);
// Reads a rectangle of the current port; parts outside the port read as 0.
void read_image(const Rect& rect, void* image);

// PCX pictures of 1 bit or 8 bits per pixel, drawn into the current port with its raster
// operation and clipped. source_offset nullptr = the picture's top-left; target nullptr =
// the port's own rectangle. A missing, malformed or truncated file draws nothing. A 1-bit
// picture's set bits are colour 255 and its clear bits colour 0.
void draw_pcx_file(const char* name, const Point* source_offset, const Rect* target);
void draw_pcx_image(const uint8_t* data, size_t length, const Point* source_offset, const Rect* target);

// ---- pointer -------------------------------------------------------------------------

bool pointer_device_present(const PointerDevice& device);
// Confines the pointer to the screen and centres it.
void open_pointer_device(const PointerDevice& device);
void set_pointer_motion_ratio(int horizontal, int vertical);
void set_pointer_tracking(bool on);
void move_pointer(int x, int y);
// Position in screen coordinates; buttons bit 0 = button 1 (left), bit 1 = button 2
// (right), held states, 0 while tracking is off.
void read_pointer_state(int* x, int* y, int* buttons);
