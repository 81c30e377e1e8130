// What the scene renderers share: the Escape test of every frame's prologue, the show time
// that tick schedules read, and the last step of every 2D frame.
#pragma once

#include <cstdint>

#include "assets/assets.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"

constexpr int escape_key = 27;
// The whole 320 x 200 picture, as 2D rectangles and as camera areas take it.
constexpr Rect whole_picture_rect = {0, 0, 320, 200};
constexpr int picture_width = 320;
constexpr int picture_rows = 200;

// Reads this frame's key; on Escape sets quit_requested and says so, and the frame then
// returns at once, drawing nothing.
bool escape_read();

// The start of the early scenes' frames: the clock, the key (false on Escape) and the
// mouse handler of the early phases.
bool early_frame_begins();

// The three scenes of figures in invert mode over the first background picture share the
// frame around their figures: a palette step after the mouse; the picture written into
// offscreen_port in invert mode; then replace mode, the port shown, and a last palette step.
bool figure_frame_begins();
void begin_figures_over_picture();
void show_figures();

// The start of the shape scenes' frames: the key (false on Escape), the mouse handler of
// the shape phases, and the clock.
bool shape_frame_begins();

// A shape one eighth of its remaining distance closer, placed by `matrix` at -depth along
// the depth axis (its modelling transform replaced).
void fly_closer(Shape shape, Matrix matrix, float& depth);

// Only the window as it stands reaches the screen; the rest keeps what it last showed.
void mark_window_only();

// Draws a picture held as a whole PCX file into the current port; a slot without one draws
// nothing.
void draw_held_picture(const WholeFile& picture, const Rect* target);

// Ticks since the show's time origin, as the schedules compare them (unsigned).
uint32_t show_time();

// Copies the whole of offscreen_port to the whole of screen_port, which completes the
// display frame, and makes screen_port current.
void show_offscreen_port();

// Marks the whole camera picture of show_camera as changed.
void mark_whole_camera();

// Table steps moved by a frame's turn, wrapped so that no turn, however large, leaves the
// sine and cosine tables. For the turns the confined pointer gives (a few steps) each is one
// add or subtract of a whole turn, as the scenes were made with.
//   wrapped_turn: into 0 .. steps - 1 (the stars' turn);
//   wrapped_angle: into 0 .. 360, where 360 itself is kept (the discs' and waves' angle):
//   below 0 comes back from 360, past 360 from 1.
int32_t wrapped_turn(int32_t turn, int32_t step, int32_t steps);
int32_t wrapped_angle(int32_t angle, int32_t step);
