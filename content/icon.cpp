// Each pixel of the icon averages 4 x 4 samples of the picture, each inverted when an odd
// number of the stars cover it, so that the stars' edges are smooth at any size.
#include "icon.h"

#include <cmath>
#include <vector>

#include "catalogue.h"
#include "png_file.h"

namespace content {

namespace {

constexpr int star_points = 10;
constexpr int samples = 4;
constexpr double pi = 3.14159265358979323846;

struct Star {
    double outer, inner, turn;
};

// Whether the point (centred, in units of half the icon) lies inside the star: its radius
// against the star's outline in the point's direction.
bool inside(const Star& star, double x, double y) {
    double radius = std::hypot(x, y);
    if (radius >= star.outer) return false;
    double step = pi / star_points;
    double angle = std::atan2(y, x) - star.turn;
    double within = std::fmod(std::fmod(angle, 2 * step) + 2 * step, 2 * step);  // 0 at an outer point
    double t = within <= step ? within / step : (2 * step - within) / step;      // 0 outer .. 1 inner
    // The outline between an outer and an inner point, as a straight edge.
    double a = 0, b = step;
    double ax = star.outer * std::cos(a), ay = star.outer * std::sin(a);
    double bx = star.inner * std::cos(b), by = star.inner * std::sin(b);
    double theta = t * step;
    double dx = std::cos(theta), dy = std::sin(theta);
    // Where the ray at theta meets the edge a..b.
    double ex = bx - ax, ey = by - ay;
    double edge_radius = (ax * ey - ay * ex) / (dx * ey - dy * ex);
    return radius < edge_radius;
}

const PictureFile* first_background(const std::vector<PictureFile>& files) {
    for (const PictureFile& file : files)
        if (file.name == "raveb1.pcx") return &file;
    return files.empty() ? nullptr : &files.front();
}

}  // namespace

bool write_icon(const std::string& path, int size) {
    std::vector<PictureFile> files = picture_files();
    const PictureFile* background = first_background(files);
    if (!background || size < 1) return false;
    const Image& picture = background->picture.image;
    const Palette& palette = background->picture.palette;
    // The middle square of the picture.
    int side = std::min(picture.width, picture.height);
    int left = (picture.width - side) / 2, top = (picture.height - side) / 2;
    // Each star inside the one around it, turned half a point against it.
    const Star stars[] = {{0.97, 0.6, 0.0}, {0.58, 0.36, pi / star_points}, {0.34, 0.21, 0.0}, {0.2, 0.12, pi / star_points}};

    std::vector<Rgb> pixels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    double u = (x + (sx + 0.5) / samples) / size, v = (y + (sy + 0.5) / samples) / size;
                    uint8_t index = picture.at(left + std::min(side - 1, int(u * side)),
                                               top + std::min(side - 1, int(v * side)));
                    int covering = 0;
                    for (const Star& star : stars) covering += inside(star, 2 * u - 1, 2 * v - 1);
                    Rgb c = palette[index];
                    // Inverted in colour rather than in index: the picture's own palette has no
                    // inverted colours to show, where the show's palette effects do.
                    if (covering % 2) c = Rgb{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)};
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            constexpr double n = samples * samples;
            pixels[size_t(y) * size + x] = Rgb{uint8_t(sum[0] / n + 0.5), uint8_t(sum[1] / n + 0.5),
                                                uint8_t(sum[2] / n + 0.5)};
        }
    return save_rgb_png(path, size, size, pixels);
}

}  // namespace content
