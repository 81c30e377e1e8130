// Placeholder definitions so that the program links while the real ones are written.
#include <cstdarg>
#include <cstdint>

#include "show/frame_input.h"
#include "show/show.h"
#include "scenes/scenes.h"
#include "platform/rtl.h"

// Lets the program link with do-nothing versions of the input, show control and scene functions.
// These names have external linkage, so linking this beside a file that defines the same ones,
// such as frame_input.cpp, gives duplicate definitions.
int32_t last_key = 0;
float spin_speed = 0;
float steer_speed_x = 0;
float steer_speed_y = 0;
uint32_t effect_toggle_ticks = 0;
uint32_t pan_backward_ticks = 0;
int32_t pan_backward = 0;
int32_t pan_palette_choice = 0;

int read_key() { return 0; }
void read_mouse_early() {}
void read_mouse_shapes() {}
void read_mouse_pan() {}

void start_up() {}
void open_display_and_pointer() {}
void shut_down() {}
// Declared [[noreturn]], so it must end the program even here; the message is dropped and only
// exit code 1 remains.
void fatal_error(const char*, ...) { exit_program(1); }
void run_show_timeline() {}
void final_fade() {}
void reset_point_lists() {}

void intro_bars_frame() {}
void rotating_stars_frame() {}
void wave_lines_frame() {}
void orbiting_discs_frame() {}
void row_reveal_frame() {}
void wipe_reveal_frame() {}
void shape_approach_frame() {}
void animated_texture_frame() {}
void shape_over_background_frame() {}
void reflective_shape_frame() {}
void twin_shapes_frame() {}
void quadrant_pan_frame() {}
