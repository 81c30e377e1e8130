// Lays out the contact sheet: labelled tiles in rows, pictures at their own size, palettes as
// strips, texture frames side by side and each shape drawn solid, lit from above left.
//
// Sections: the canvas; shape drawing; layout.
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "backgrounds.h"
#include "canvas.h"
#include "catalogue.h"
#include "intro_pictures.h"
#include "palettes.h"
#include "png_file.h"
#include "tiny_font.h"

namespace content {

namespace {

// ---- the canvas ----------------------------------------------------------------------

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = c;
    }
    void blit(const Image& image, const Palette& palette, int x0, int y0, int scale_down = 1) {
        for (int y = 0; y < image.height / scale_down; ++y)
            for (int x = 0; x < image.width / scale_down; ++x)
                set(x0 + x, y0 + y, palette[image.at(x * scale_down, y * scale_down)]);
    }
    void text(int x, int y, const std::string& s, Rgb c) {
        for (size_t i = 0; i < s.size(); ++i) {
            const uint8_t* rows = glyph_rows(s[i]);
            for (int r = 0; r < glyph_height; ++r)
                for (int b = 0; b < glyph_width; ++b)
                    if (rows[r] & (0x10 >> b)) set(x + int(i) * 6 + b, y + r, c);
        }
    }
};

bool save_png(const std::string& path, const Canvas& canvas) {
    return save_rgb_png(path, canvas.width, canvas.height, canvas.pixels);
}

// ---- shape drawing -------------------------------------------------------------------

struct Face {
    std::vector<Point> points;
    double depth;
    Rgb colour;
};

Vec3 turn(Vec3 v) {
    // A three-quarter view: turned about y, then tipped about x.
    const double a = 0.6, b = 0.45;
    Vec3 r{v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
    return {r.x, r.y * std::cos(b) - r.z * std::sin(b), r.y * std::sin(b) + r.z * std::cos(b)};
}

Vec3 rotate_about(Vec3 v, Vec3 axis, double degrees) {
    Vec3 k = normalised(axis);
    double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

// Projects and shades the front faces of a clump, its proto copies and its children; the
// view stands three shape radii away so every shape fills its tile alike.
void collect_faces(const Clump& clump, const Model& model, const std::function<Vec3(Vec3)>& place,
                   std::vector<Face>& faces, int tile, int x0, int y0, double reach) {
    const double view = 3 * reach, scale = tile * 0.31 / reach;
    Vec3 base = clump.colour ? *clump.colour : Vec3{0.25, 0.45, 0.95};
    for (const auto& polygon : clump.polygons) {
        std::vector<Vec3> world;
        for (int index : polygon) world.push_back(turn(place(clump.vertices[index])));
        Vec3 normal = normalised(cross(world[1] - world[0], world[2] - world[0]));
        Vec3 centre{};
        for (const Vec3& w : world) centre = centre + w * (1.0 / world.size());
        Vec3 to_eye = normalised(Vec3{0, 0, view} - centre);
        if (dot(normal, to_eye) <= 0) continue;  // seen from behind: culled, as the kit does
        double light = 0.25 + 0.75 * std::max(0.0, dot(normal, normalised(Vec3{-0.5, 0.7, 0.8})));
        Face face;
        for (const Vec3& w : world) {
            double k = view / (view - w.z);
            face.points.push_back({x0 + tile / 2.0 + w.x * k * scale, y0 + tile / 2.0 - w.y * k * scale});
        }
        face.depth = centre.z;
        face.colour = {uint8_t(std::min(255.0, base.x * 255 * light)), uint8_t(std::min(255.0, base.y * 255 * light)),
                       uint8_t(std::min(255.0, base.z * 255 * light))};
        faces.push_back(face);
    }
    for (const ProtoPlacement& copy : clump.proto_copies)
        collect_faces(
            *model.proto, model, [&](Vec3 v) { return place(rotate_about(v, copy.axis, copy.degrees) + copy.offset); },
            faces, tile, x0, y0, reach);
    for (const Clump& child : clump.children) collect_faces(child, model, place, faces, tile, x0, y0, reach);
}

void fill_face(Canvas& canvas, const Face& face) {
    double top = 1e9, bottom = -1e9;
    for (const Point& p : face.points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    std::vector<double> xs;
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
        double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < face.points.size(); ++i) {
            Point a = face.points[i], b = face.points[(i + 1) % face.points.size()];
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5)); x <= int(std::floor(xs[i + 1] - 0.5)); ++x)
                canvas.set(x, y, face.colour);
    }
}

void draw_shape(Canvas& canvas, const Model& model, int x0, int y0, int tile) {
    std::vector<Face> faces;
    double reach = model_reach(model);
    if (reach <= 0) return;
    collect_faces(
        model.root, model, [](Vec3 v) { return v; }, faces, tile, x0, y0, reach);
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth < b.depth; });
    for (const Face& face : faces) fill_face(canvas, face);
}

// ---- layout --------------------------------------------------------------------------

struct Layout {
    Canvas& canvas;
    int x = 16, y = 16, row_height = 0;
    static constexpr int gap = 12, label = 12;
    void heading(const std::string& title) {
        next_row();
        canvas.text(x, y, title, {255, 220, 120});
        y += 14;
    }
    // Reserves a tile of w x h, with its label below; returns its corner.
    std::pair<int, int> tile(int w, int h, const std::string& name) {
        if (x + w > canvas.width - 16) next_row();
        auto corner = std::make_pair(x, y);
        canvas.text(x, y + h + 3, name, {200, 200, 200});
        x += std::max(w, int(name.size()) * 6) + gap;
        row_height = std::max(row_height, h + label);
        return corner;
    }
    void next_row() {
        if (row_height) y += row_height + gap;
        x = 16;
        row_height = 0;
    }
};

const Palette& palette_for_display(const std::string& name, const IndexedPicture& picture, Palette& scratch) {
    // Show the intro pictures as the show does: colour 255 black, every other colour white.
    if (name.find("70s") == 0 || name.find("vulture") == 0 || name.find("monster") == 0 || name.find("stupveg") == 0) {
        scratch.fill({255, 255, 255});
        scratch[255] = {0, 0, 0};
        return scratch;
    }
    return picture.palette;
}

}  // namespace

bool write_contact_sheet(const std::string& path) {
    Canvas canvas(1700, 4000, {24, 24, 32});
    Layout layout{canvas};
    std::vector<PictureFile> pictures = picture_files();
    Palette scratch;

    layout.heading("pictures (3d phases in the kit palette, raveb in ravepal1, floor in its bands)");
    for (const PictureFile& file : pictures) {
        if (file.picture.image.width != 320) continue;
        auto [x, y] = layout.tile(320, 200, file.name);
        canvas.blit(file.picture.image, file.picture.palette, x, y);
    }
    layout.heading("pan picture (tmbg07) and intro pictures (as the show shows them)");
    for (const PictureFile& file : pictures) {
        const Image& image = file.picture.image;
        bool pan = file.name == "dl_back.pcx";
        bool intro = image.width >= 239 && image.width <= 240 && image.height == 199;
        if (!pan && !intro) continue;
        auto [x, y] = layout.tile(image.width, image.height, file.name);
        canvas.blit(image, palette_for_display(file.name, file.picture, scratch), x, y);
    }
    layout.heading("animation frames, a quarter size: only their size shows in the show");
    for (const PictureFile& file : pictures) {
        if (file.name.find("2gurl") != 0 && file.name.find("elbo") != 0) continue;
        const Image& image = file.picture.image;
        auto [x, y] = layout.tile(image.width / 4, 50, file.name.substr(0, file.name.size() - 4));
        canvas.blit(image, file.picture.palette, x, y, 4);
    }
    layout.heading("palettes: 256 entries left to right");
    for (const PictureFile& file : pictures) {
        if (file.picture.image.width != 16) continue;
        auto [x, y] = layout.tile(512, 14, file.name);
        for (int i = 0; i < 256; ++i)
            for (int r = 0; r < 14; ++r) {
                canvas.set(x + 2 * i, y + r, file.picture.palette[i]);
                canvas.set(x + 2 * i + 1, y + r, file.picture.palette[i]);
            }
    }
    {
        auto [x, y] = layout.tile(512, 14, "kit palette (1..209)");
        for (int i = 0; i < 256; ++i)
            for (int r = 0; r < 14; ++r)
                canvas.set(x + 2 * i, y + r, kit_palette_8bit()[i]),
                    canvas.set(x + 2 * i + 1, y + r, kit_palette_8bit()[i]);
    }
    layout.heading("textures, frame by frame from the top of each file");
    for (const TexturePicture& texture : texture_pictures()) {
        const int size = texture.file.size;
        const int frames = texture.file.frames;
        auto [x, y] = layout.tile(frames * (size + 2), size, texture.file.name);
        for (int f = 0; f < frames; ++f) {
            Image frame(size, size);
            std::copy_n(texture.picture.image.pixels.begin() + ptrdiff_t(f) * size * size, size * size,
                        frame.pixels.begin());
            canvas.blit(frame, texture.picture.palette, x + f * (size + 2), y);
        }
    }
    layout.heading("shapes, solid with back faces culled (counter-clockwise seen from outside)");
    for (const ShapeFile& shape : shape_files()) {
        auto [x, y] = layout.tile(180, 180, shape.name);
        for (int yy = 0; yy < 180; ++yy)
            for (int xx = 0; xx < 180; ++xx) canvas.set(x + xx, y + yy, {10, 10, 16});
        draw_shape(canvas, shape.model, x, y, 180);
    }
    layout.next_row();
    canvas.height = std::min(canvas.height, layout.y + 8);
    canvas.pixels.resize(size_t(canvas.width) * canvas.height);
    return save_png(path, canvas);
}

}  // namespace content
