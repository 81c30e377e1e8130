// The picture the kit's picture test, its PNG writer and its benchmark draw: a lit, textured
// torus turned in front of the show's camera, over a striped background.
#pragma once

#include <string>

#include "platform/kit3d.h"

// A torus script of 2 * around * across triangles (ring radius 0.8, tube radius 0.3), counter-
// clockwise seen from outside, with texture coordinates repeating u_repeats times round the
// ring and v_repeats times round the tube.
std::string torus_script(int around, int across, double u_repeats, double v_repeats);

// A 64 x 64 checked texture in the kit's colours, with dark lines every 8 texels.
Texture checked_texture();

struct PictureScene {
    Camera camera = Camera::none;
    Scene scene = Scene::none;
    Shape shape = Shape::none;
    Matrix turn = Matrix::none;
};

// The show's camera set-up (8 units back, near clip 0.1, view window 0.2 x 0.15), a point
// light, and the torus of `triangles` triangles wearing checked_texture(). Needs an open kit.
PictureScene build_picture_scene(int triangles);

// Fills the camera picture with diagonal stripes of kit colours.
void paint_background(Camera camera);

// One frame: turn the shape a little (0.5 degrees about x, 0.9 about y), render it.
void render_picture_frame(const PictureScene& scene);
