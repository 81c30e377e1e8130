// Intro drawings and animation frames.
#include "intro_pictures.h"

#include <cmath>

#include "canvas.h"
#include "palettes.h"

namespace content {

namespace {

constexpr int width = 240;
constexpr int height = 199;
constexpr uint8_t ink = intro_ink;
constexpr uint8_t paper = intro_paper;

Palette intro_palette() {
    Palette palette;
    palette.fill({255, 255, 255});
    palette[ink] = {0, 0, 0};
    return palette;
}

void sunglasses(Image& im, double cx, double cy, double r) {
    fill_ellipse(im, cx - r * 1.15, cy, r, r * 0.85, ink);
    fill_ellipse(im, cx + r * 1.15, cy, r, r * 0.85, ink);
    draw_line(im, {cx - r * 0.3, cy - r * 0.2}, {cx + r * 0.3, cy - r * 0.2}, 4, ink);
    fill_ellipse(im, cx - r * 1.45, cy - r * 0.35, r * 0.28, r * 0.18, paper);  // glints
    fill_ellipse(im, cx + r * 0.85, cy - r * 0.35, r * 0.28, r * 0.18, paper);
}

void girl(Image& im) {
    // Afro: a cloud of ink circles around the head.
    for (int i = 0; i < 22; ++i) {
        double a = i * 2 * M_PI / 22;
        fill_ellipse(im, 120 + 88 * std::cos(a), 88 + 70 * std::sin(a), 30, 28, ink);
    }
    fill_ellipse(im, 120, 88, 96, 78, ink);
    fill_rect(im, 0, 150, width, height, paper);
    // Face and neck.
    fill_rect(im, 104, 140, 137, 175, paper);
    fill_ellipse(im, 120, 104, 46, 58, paper);
    sunglasses(im, 120, 96, 19);
    // Lips, nose and hoop earrings.
    fill_ellipse(im, 120, 139, 17, 8, ink);
    draw_line(im, {105, 139}, {135, 139}, 2, paper);
    draw_line(im, {120, 108}, {114, 122}, 3, ink);
    draw_ring(im, 70, 130, 11, 4, paper);  // against the hair
    draw_ring(im, 170, 130, 11, 4, paper);
    // A wide collar.
    fill_polygon(im, {{60, 199}, {100, 168}, {120, 190}, {140, 168}, {180, 199}}, ink);
    fill_polygon(im, {{100, 168}, {120, 199}, {140, 168}, {120, 182}}, paper);
}

void head(Image& im) {
    // A sunburst behind.
    for (int i = 0; i < 18; i += 2) {
        double a0 = i * M_PI / 18, a1 = (i + 1) * M_PI / 18;
        fill_polygon(im,
                     {{120, 120},
                      {120 - 260 * std::cos(a0), 120 - 260 * std::sin(a0)},
                      {120 - 260 * std::cos(a1), 120 - 260 * std::sin(a1)}},
                     ink);
    }
    fill_ellipse(im, 120, 120, 92, 92, paper);
    draw_ring(im, 120, 120, 92, 5, ink);
    // Hair, sideburns, face.
    fill_ellipse(im, 120, 70, 60, 44, ink);
    fill_rect(im, 62, 70, 80, 135, ink);
    fill_rect(im, 160, 70, 178, 135, ink);
    fill_ellipse(im, 120, 112, 42, 56, paper);
    fill_polygon(im, {{78, 66}, {162, 66}, {150, 84}, {90, 84}}, ink);  // fringe
    sunglasses(im, 120, 100, 17);
    // Moustache and chin.
    fill_polygon(im, {{96, 138}, {120, 128}, {144, 138}, {148, 156}, {140, 142}, {100, 142}, {92, 156}}, ink);
    draw_line(im, {110, 154}, {130, 154}, 3, ink);
    // Flared collar.
    fill_polygon(im, {{72, 199}, {100, 168}, {120, 186}, {140, 168}, {168, 199}}, ink);
}

void vulture(Image& im) {
    fill_rect(im, 0, 0, width, height, ink);
    fill_ellipse(im, 120, 92, 88, 88, paper);  // the moon behind it
    // The branch it sits on.
    fill_polygon(im, {{0, 178}, {240, 146}, {240, 158}, {0, 192}}, ink);
    draw_line(im, {190, 152}, {226, 112}, 6, ink);
    // Body and the long folded wing reaching down to the tail.
    fill_ellipse(im, 108, 120, 34, 44, ink);
    fill_polygon(im, {{82, 92}, {146, 96}, {158, 150}, {118, 190}, {96, 192}, {74, 140}}, ink);
    for (int i = 0; i < 4; ++i)
        draw_line(im, {98.0 + i * 10, 118.0 + i * 14}, {140.0 + i * 2, 124.0 + i * 12}, 2, paper);
    // A ruff of feathers round the base of the bare neck.
    for (int i = 0; i < 9; ++i) {
        double a = i * 2 * M_PI / 9;
        fill_ellipse(im, 128 + 15 * std::cos(a), 80 + 9 * std::sin(a), 7, 6, ink);
    }
    draw_line(im, {128, 76}, {136, 58}, 7, ink);
    draw_line(im, {136, 58}, {146, 46}, 7, ink);
    // Bald head, eye and hooked beak.
    fill_ellipse(im, 148, 42, 12, 9, ink);
    fill_ellipse(im, 150, 39, 2.5, 2.5, paper);
    fill_polygon(im, {{156, 37}, {171, 40}, {174, 50}, {168, 47}, {157, 48}}, ink);
    // Talons gripping the branch.
    for (int i = 0; i < 3; ++i) draw_line(im, {100.0 + 9 * i, 158}, {98.0 + 9 * i, 170}, 3, ink);
}

void monster(Image& im) {
    // Head with horns.
    fill_polygon(
        im, {{40, 60}, {20, 4}, {76, 40}, {164, 40}, {220, 4}, {200, 60}, {214, 150}, {176, 196}, {64, 196}, {26, 150}},
        ink);
    // Eyes.
    fill_ellipse(im, 88, 88, 24, 20, paper);
    fill_ellipse(im, 152, 88, 24, 20, paper);
    fill_ellipse(im, 94, 92, 9, 11, ink);
    fill_ellipse(im, 146, 92, 9, 11, ink);
    fill_polygon(im, {{60, 58}, {112, 70}, {110, 78}, {58, 66}}, paper);  // angry brows
    fill_polygon(im, {{180, 58}, {128, 70}, {130, 78}, {182, 66}}, paper);
    // Mouth with teeth.
    fill_ellipse(im, 120, 150, 70, 30, paper);
    fill_ellipse(im, 120, 150, 62, 22, ink);
    for (int i = 0; i < 6; ++i) {
        double x = 67 + i * 18;
        fill_polygon(im, {{x, 130}, {x + 14, 130}, {x + 7, 148}}, paper);
        fill_polygon(im, {{x + 4, 172}, {x + 18, 172}, {x + 11, 156}}, paper);
    }
}

void face(Image& im, double cx, double cy, double s) {
    fill_ellipse(im, cx - 14 * s, cy, 9 * s, 11 * s, paper);
    fill_ellipse(im, cx + 14 * s, cy, 9 * s, 11 * s, paper);
    fill_ellipse(im, cx - 11 * s, cy + 3 * s, 4 * s, 5 * s, ink);
    fill_ellipse(im, cx + 17 * s, cy + 2 * s, 4 * s, 5 * s, ink);
    fill_ellipse(im, cx, cy + 26 * s, 16 * s, 9 * s, paper);
    fill_ellipse(im, cx, cy + 22 * s, 18 * s, 8 * s, ink);                                       // grin
    fill_rect(im, int(cx - 6 * s), int(cy + 26 * s), int(cx + 6 * s), int(cy + 33 * s), paper);  // tooth
}

void carrot(Image& im) {
    for (int i = -2; i <= 2; ++i)
        fill_polygon(im, {{120.0 + i * 6, 50}, {100.0 + i * 26, 4}, {118.0 + i * 24, 8}}, ink);
    fill_polygon(im, {{62, 52}, {178, 52}, {126, 196}, {114, 196}}, ink);
    for (int i = 0; i < 5; ++i) draw_line(im, {76.0 + i * 4, 80.0 + i * 22}, {96.0 + i * 3, 84.0 + i * 22}, 3, paper);
    face(im, 122, 78, 1.3);
}

void eggplant(Image& im) {
    fill_ellipse(im, 120, 128, 70, 66, ink);
    fill_ellipse(im, 126, 70, 40, 40, ink);
    fill_polygon(im, {{90, 44}, {160, 44}, {150, 62}, {126, 52}, {100, 62}}, paper);
    fill_polygon(im, {{96, 40}, {156, 40}, {140, 28}, {126, 4}, {116, 28}}, ink);
    fill_ellipse(im, 86, 110, 10, 28, paper);  // shine
    fill_ellipse(im, 86, 110, 5, 20, ink);
    face(im, 128, 118, 1.5);
    draw_line(im, {40, 196}, {70, 176}, 8, ink);  // little feet
    draw_line(im, {200, 196}, {170, 176}, 8, ink);
}

// How far frame 0..17 has grown: a cosine ease, so the swing slows at both ends.
double swing(int frame) { return (1 - std::cos(M_PI * frame / 17.0)) / 2; }

}  // namespace

std::string intro_picture_name(int k) {
    static const char* const names[intro_picture_count] = {"70sgurl", "70shed",   "vulture",
                                                           "monster", "stupveg1", "stupveg2"};
    return names[k];
}

IndexedPicture intro_picture(int k) {
    IndexedPicture picture;
    // The odd width of the vegetables exercises the readers' row padding.
    picture.image = Image(k >= 4 ? width - 1 : width, height, paper);
    picture.palette = intro_palette();
    switch (k) {
        case 0: girl(picture.image); break;
        case 1: head(picture.image); break;
        case 2: vulture(picture.image); break;
        case 3: monster(picture.image); break;
        case 4: carrot(picture.image); break;
        default: eggplant(picture.image); break;
    }
    return picture;
}

IndexedPicture animation_frame(int bank, int frame) {
    double s = swing(frame);
    int w, h;
    if (bank == 0) {  // grows from a small box in the corner to most of the screen
        w = int(std::lround(48 + 232 * s));
        h = int(std::lround(30 + 145 * s));
    } else {  // a wide low bar that rises and narrows, like an arm bending at the elbow
        w = int(std::lround(300 - 180 * s));
        h = int(std::lround(24 + 168 * s));
    }
    IndexedPicture picture;
    picture.image = Image(w, h);
    picture.palette = pan_scheme(bank + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x - w / 2.0, (y - h / 2.0) * 1.3);
            picture.image.at(x, y) = uint8_t(int(d * 3 + frame * 14) & 0xFF);
        }
    return picture;
}

}  // namespace content
