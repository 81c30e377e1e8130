// What the 2D scenes ask of the kit per frame: the 324 x 200 background written into a
// 320 x 200 port, figures in invert mode, and the whole port copied out (to a memory port,
// so that the display's pacing is not measured); and PCX pictures drawn.
#include "platform/kit2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The background is one block of bytes: a 12-byte PictureImageHeader followed by 324 * 200 pixels,
// the form in which write_image takes it.
struct Ports {
    Bitmap* bitmaps[2];
    Port* ports[2];
    std::vector<uint8_t> background;
};

// The kit is opened and both ports are built on the first call only. Every benchmark here then
// shares them, so whatever drawing state one leaves behind is what the next one starts with.
Ports& ports() {
    static Ports p = [] {
        Ports q;
        open_2d_kit(320, 200, 8, 1);
        for (int i = 0; i < 2; ++i) {
            q.bitmaps[i] = allocate_bitmap_record();
            *q.bitmaps[i] = Bitmap{320, 200, 8, 1, 0, 0, 0, nullptr};
            init_memory_bitmap(q.bitmaps[i]);
            q.ports[i] = allocate_port_record();
            init_port(q.ports[i]);
            attach_bitmap(q.bitmaps[i]);
            set_port_size(320, 200);
            set_clip_rectangle(port_rectangle());
        }
        q.background.assign(size_t(image_size(Rect{0, 0, 324, 200})), 0);
        PictureImageHeader header{324, 200, 0, 0, 324, 8, 1};
        *reinterpret_cast<PictureImageHeader*>(q.background.data()) = header;
        // Pixels start at byte 12, after the header, and their values wrap at 256: pixel 37 is 259
        // - 256 = 3.
        for (int i = 0; i < 200 * 324; ++i) q.background[12 + i] = uint8_t(i * 7);
        return q;
    }();
    return p;
}

void begin_frame(Ports& p) {
    make_port_current(p.ports[0]);
    write_image(Rect{0, 0, 324, 200}, p.background.data());
    // Invert mode comes after the background, which has to be written plainly; it stays on for the
    // figures until end_frame.
    set_raster_operation(raster_invert);
}

void end_frame(Ports& p) {
    // Replace mode has to be back before the copy, and it also leaves the next begin_frame a plain
    // background write.
    set_raster_operation(raster_replace);
    Rect whole{0, 0, 320, 200};
    copy_pixels(p.ports[0], p.ports[1], whole, whole);
}

void stars_frame(benchmark::State& state) {
    Ports& p = ports();
    PolygonRecord record{0, 9, Rect{0, 0, 320, 200}};
    Point star[10];
    for (auto _ : state) {
        begin_frame(p);
        for (float scale : {1.0f, 0.75f, 0.5f, 0.25f}) {
            for (int i = 0; i < 10; ++i) {
                // The negative radius puts an even point on the far side of the centre, so
                // consecutive points lie 144 degrees apart and the outline crosses itself. At
                // scale 1 point 0 is (160, 20) and point 1 is (218, 180).
                float r = (i % 2 ? 100.0f : -80.0f) * scale;
                star[i] = Point{int16_t(r * std::sin(i * 36 / 57.2) + 160), int16_t(r * std::cos(i * 36 / 57.2) + 100)};
            }
            fill_polygons(1, &record, star);
        }
        end_frame(p);
    }
}
BENCHMARK(stars_frame);

void wave_lines_frame(benchmark::State& state) {
    Ports& p = ports();
    Point wave[41];
    for (int k = 0; k < 41; ++k) wave[k] = Point{int16_t(8 * k), int16_t(25 * std::sin(k * 18 / 57.2))};
    for (auto _ : state) {
        begin_frame(p);
        set_pen_size(1, 10);
        for (int line : {25, 75, 125, 175}) {
            set_port_origin(0, -line);
            draw_polyline(41, wave);
        }
        // The origin returns to 0 so that end_frame's copy and the next background are placed as
        // before.
        set_port_origin(0, 0);
        end_frame(p);
    }
}
BENCHMARK(wave_lines_frame);

void discs_frame(benchmark::State& state) {
    Ports& p = ports();
    for (auto _ : state) {
        begin_frame(p);
        for (int k = 0; k < 6; ++k) {
            // Six discs of diameter 100 sit 60 from the centre, so neighbours overlap and invert
            // each other. The first spans rows 110 to 210, past the port's last row.
            int dx = int(60 * std::sin(k * 60 / 57.2)), dy = int(60 * std::cos(k * 60 / 57.2));
            fill_oval(Rect{int16_t(110 + dx), int16_t(50 + dy), int16_t(210 + dx), int16_t(150 + dy)});
        }
        end_frame(p);
    }
}
BENCHMARK(discs_frame);

// A 320 x 200 8-bit picture of short runs and single bytes, as a drawn picture encodes.
std::vector<uint8_t> picture_pcx() {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[8] = 319 & 255;
    file[9] = 319 >> 8;
    file[10] = 199;
    file[65] = 1;
    file[66] = 320 & 255;
    file[67] = 320 >> 8;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 4) {
            // 0xC4 is a run of four and the next byte its colour, so 80 pairs fill a row of 320.
            file.push_back(0xC4);
            file.push_back(uint8_t(x + y));
        }
    return file;
}

void draw_pcx(benchmark::State& state) {
    Ports& p = ports();
    std::vector<uint8_t> file = picture_pcx();
    make_port_current(p.ports[0]);
    set_raster_operation(int(state.range(0)));
    for (auto _ : state) draw_pcx_image(file.data(), file.size(), nullptr, nullptr);
    set_raster_operation(raster_replace);
}
BENCHMARK(draw_pcx)->Arg(raster_replace)->Arg(raster_invert);

}  // namespace
