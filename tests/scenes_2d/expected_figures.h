// The figures of the 2D scenes as plain geometry, for the pictures a test expects: which
// pixels a filled polygon, an inscribed oval or a swept pen surely covers, which it surely
// does not, and which lie so near its outline that the kit's own outline decides. In invert
// mode a pixel that an odd number of figures cover shows inverted.
#pragma once

#include <functional>
#include <vector>

#include "scene_2d_fixture.h"

enum class Cover { no, yes, unsure };
// Whether the figure covers pixel (x, y) of the port.
using Figure = std::function<Cover(int x, int y)>;

struct Vertex {
    double x, y;
};

// A polygon filled by the even-odd rule, closed from its last point to its first, judged at
// pixel centres; a pixel whose centre lies within `margin` of an edge is unsure.
Figure even_odd_polygon(std::vector<Vertex> points, double margin = 1.0);

// The oval inscribed in the rectangle [x0, x1) x [y0, y1); a pixel whose centre lies within
// about `margin` pixels of the ellipse is unsure.
Figure inscribed_oval(int x0, int y0, int x1, int y1, double margin = 1.0);

// A polyline of whole-pixel points with rising x, swept with a pen one pixel wide and
// pen_height tall whose top-left corner follows the line. Any line drawer stamps, in each
// column, rows within half a column of the ideal line; the rows every such stamp covers are
// sure, the rows some could cover are unsure.
Figure pen_polyline(const std::vector<Vertex>& points, int pen_height);

// Over the picture, inverts the pixels that an odd number of the figures cover; a pixel that
// any figure is unsure of becomes dont_care.
void invert_where_odd(ExpectedPicture& picture, const std::vector<Figure>& figures);
