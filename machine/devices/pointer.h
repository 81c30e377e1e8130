// The pointer device, the DOS mouse driver: the host feeds it motion, buttons and placed
// positions; the 2D kit's pointer operations open, steer and read it.
#pragma once

namespace machine::pointer {

// Host mouse motion, in display pixels; moves the pointer by motion x 2 / the motion ratio
// (the ratio counts half-pixels of host motion per pixel of pointer motion, so the show's
// ratio 2 follows the host cursor one to one). Ignored while tracking is off.
void host_motion(double dx, double dy);
// The host's held buttons: bit 0 left, bit 1 right.
void host_buttons(int buttons);
// An absolute position and the held buttons (the input script); the position is ignored
// while tracking is off, as motion is.
void host_place(int x, int y, int buttons);

// Power-on state: closed, tracking off, centred, ratio 2, no buttons.
void reset();

// Opening places the pointer at the centre of the screen.
void open();
// Half-pixels of host motion per pixel of pointer motion; a value below 1 is not taken.
void set_motion_ratio(int horizontal, int vertical);
// While tracking is off, motion is ignored and the buttons read 0.
void set_tracking(bool on);
// Places the pointer (confined to the screen).
void move_to(int x, int y);
void read(int* x, int* y, int* buttons);

}  // namespace machine::pointer
