// The pointer device.
#include "platform/kit2d.h"

bool pointer_device_present(const PointerDevice& device) { return device.kind == PointerKind::dos_driver; }
void open_pointer_device(const PointerDevice&) {}
void set_pointer_motion_ratio(int, int) {}
void set_pointer_tracking(bool) {}
void move_pointer(int, int) {}
void read_pointer_state(int* x, int* y, int* buttons) {
    *x = 160;
    *y = 100;
    *buttons = 0;
}
