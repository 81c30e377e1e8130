// The scene renderers: each call draws one frame from the show-wide state.
#pragma once

void intro_bars_frame();
void rotating_stars_frame();
void wave_lines_frame();
void orbiting_discs_frame();
void row_reveal_frame();
void wipe_reveal_frame();
void shape_approach_frame();
void animated_texture_frame();
void shape_over_background_frame();
void reflective_shape_frame();
void twin_shapes_frame();
void quadrant_pan_frame();
