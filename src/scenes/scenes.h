// The scene renderers: each call draws one frame from the show-wide state. Below each
// renderer, the state that scene keeps between frames (its values at program load are in
// the scene's own file).
#pragma once

#include <cstdint>

// ---- 2D scenes, composed in offscreen_port ---------------------------------------------

void intro_bars_frame();
extern int32_t bar_pattern;  // the fill pattern of this frame's bars, 0..31

void rotating_stars_frame();
extern float star_radius_even;  // radius of points 0, 2, 4, 6, 8
extern float star_radius_odd;   // radius of points 1, 3, 5, 7, 9
extern int32_t star_turn;       // 0..71, in table steps
extern int32_t pulse_count;     // frames since the last pulse target was drawn
extern float pulse_step_even;
extern float pulse_step_odd;

void wave_lines_frame();
extern float wave_amplitude;
extern float wave_amplitude_step;
extern int32_t wave_step_count;  // frames since the step last changed sign
extern int32_t wave_phase;       // 0..360, in table steps
extern int32_t wave_offset;      // 0..96, the lines' vertical drift

void orbiting_discs_frame();
extern int32_t disc_angle;  // 0..360, in table steps
extern float disc_orbit_radius;

void quadrant_pan_frame();
extern int32_t pan_angle;     // in table steps
extern int32_t pan_x, pan_y;  // top-left corner of the last source rectangle in pan_port
extern int32_t anim_frame;    // 0..17
extern int32_t anim_falling;  // 1 while anim_frame counts down

// ---- 3D scenes, drawn through show_camera ----------------------------------------------

void row_reveal_frame();
void wipe_reveal_frame();
extern int32_t reveal_count;  // frames of the row reveal; never reset
extern int32_t wipe_count;    // progress of the wipe; reset by each phase's first frame

void shape_approach_frame();
extern float approach_depth;  // distance the rings still have to fly; never reset

void animated_texture_frame();
void animation_background_draw();
extern float texture_approach_depth;
extern float flight_position;  // 0..1 along flight_spline
extern int32_t texture_frame;  // 0..9, the frame shown on texture 3
extern int32_t texture_frame_falling;
extern int32_t backdrop_count;  // calls of animation_background_draw since the last advance
extern int32_t backdrop_frame;  // which of the texture_backdrops is shown

void shape_over_background_frame();
void reflective_shape_frame();
extern float zoom_depth;         // fly-in distance of the shape over background
extern float zoom_depth_second;  // fly-in distance of the reflective shape

void twin_shapes_frame();
