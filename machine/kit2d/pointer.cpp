// The pointer device: the DOS mouse driver keeps a position confined to the screen and the
// held buttons. The serial pointers of the probe order are never there.
#include <algorithm>

#include "host/input.h"
#include "host/journal.h"
#include "host/settings.h"
#include "kit2d/display.h"
#include "kit2d/pointer_driver.h"
#include "platform/kit2d.h"

namespace machine::pointer {

namespace {
struct Driver {
    bool tracking = false;
    int x = display::width / 2;
    int y = display::height / 2;
    int buttons = 0;
    int ratio_x = 2;
    int ratio_y = 2;
    // Motion not yet amounting to a whole pixel, kept so that slow motion still moves.
    double carry_x = 0;
    double carry_y = 0;
};
Driver driver;

int confine_x(int x) { return std::clamp(x, 0, display::width - 1); }
int confine_y(int y) { return std::clamp(y, 0, display::height - 1); }
}  // namespace

void host_motion(double dx, double dy) {
    if (!driver.tracking) return;
    driver.carry_x += dx * 2.0 / driver.ratio_x;
    driver.carry_y += dy * 2.0 / driver.ratio_y;
    int step_x = static_cast<int>(driver.carry_x);
    int step_y = static_cast<int>(driver.carry_y);
    driver.carry_x -= step_x;
    driver.carry_y -= step_y;
    driver.x = confine_x(driver.x + step_x);
    driver.y = confine_y(driver.y + step_y);
}

void host_buttons(int buttons) { driver.buttons = buttons & 3; }

void host_place(int x, int y, int buttons) {
    driver.buttons = buttons & 3;
    if (!driver.tracking) return;
    driver.x = confine_x(x);
    driver.y = confine_y(y);
    driver.carry_x = driver.carry_y = 0;
}

void reset() { driver = Driver{}; }

}  // namespace machine::pointer

using machine::pointer::driver;

bool pointer_device_present(const PointerDevice& device) {
    return device.kind == PointerKind::dos_driver && !machine::fault_active("no-pointer");
}

void open_pointer_device(const PointerDevice&) {
    driver.x = machine::display::width / 2;
    driver.y = machine::display::height / 2;
    driver.carry_x = driver.carry_y = 0;
}

// A ratio below 1 would divide by zero or run the pointer backwards; such a value is not taken.
void set_pointer_motion_ratio(int horizontal, int vertical) {
    if (horizontal >= 1) driver.ratio_x = horizontal;
    if (vertical >= 1) driver.ratio_y = vertical;
}

void set_pointer_tracking(bool on) { driver.tracking = on; }

void move_pointer(int x, int y) {
    driver.x = machine::pointer::confine_x(x);
    driver.y = machine::pointer::confine_y(y);
    driver.carry_x = driver.carry_y = 0;
}

void read_pointer_state(int* x, int* y, int* buttons) {
    machine::host::poll_input();
    // One journal value: x and y (0..65535 after confining) and the buttons.
    uint64_t live = uint64_t{static_cast<uint16_t>(driver.x)} << 32 | uint64_t{static_cast<uint16_t>(driver.y)} << 16 |
                    static_cast<uint16_t>(driver.tracking ? driver.buttons : 0);
    uint64_t read = machine::host::journal_value(machine::host::JournalStream::pointer, live);
    *x = static_cast<int16_t>(read >> 32 & 0xFFFF);
    *y = static_cast<int16_t>(read >> 16 & 0xFFFF);
    *buttons = static_cast<int>(read & 0xFFFF);
}
