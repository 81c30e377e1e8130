// Frame input: one key and one mouse handler per frame, turning the pointer into speeds and
// the buttons into palette and effect changes.
#pragma once

#include <cstdint>

extern int32_t last_key;              // 0 none; a character 1..255; extended: scan code | 0x80
extern float spin_speed;              // read_mouse_early; line and star scenes
extern float steer_speed_x;           // read_mouse_shapes; turning about the vertical axis
extern float steer_speed_y;           // read_mouse_shapes; turning about the horizontal axis
extern uint32_t effect_toggle_ticks;  // last accepted button-2 press, early phases
extern uint32_t pan_backward_ticks;   // the same for the pan phases
extern int32_t pan_backward;          // flipped by button 2 in the pan phases
extern int32_t pan_palette_choice;    // which pan palette was last installed (0..3)

int read_key();
void read_mouse_early();
void read_mouse_shapes();
void read_mouse_pan();
// A pan palette other than the one installed, drawn at random and copied into
// output_palette; the display is written later by the pan scene's palette steps.
void pick_other_pan_palette();
