// The pointer device: the DOS mouse driver keeps a position confined to the screen and the
// held buttons, moved by the host's mouse motion divided by the motion ratio.
#include "devices/pointer.h"

#include <algorithm>

#include "devices/display.h"
#include "platform/check.h"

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
    MODE13_CHECK(driver.ratio_x >= 1 && driver.ratio_y >= 1, "motion ratio %d x %d", driver.ratio_x, driver.ratio_y);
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

void open() {
    driver.x = display::width / 2;
    driver.y = display::height / 2;
    driver.carry_x = driver.carry_y = 0;
}

// A ratio below 1 would divide by zero or run the pointer backwards; such a value is not taken.
void set_motion_ratio(int horizontal, int vertical) {
    if (horizontal >= 1) driver.ratio_x = horizontal;
    if (vertical >= 1) driver.ratio_y = vertical;
}

void set_tracking(bool on) { driver.tracking = on; }

void move_to(int x, int y) {
    driver.x = confine_x(x);
    driver.y = confine_y(y);
    driver.carry_x = driver.carry_y = 0;
}

void read(int* x, int* y, int* buttons) {
    *x = driver.x;
    *y = driver.y;
    *buttons = driver.tracking ? driver.buttons : 0;
}

}  // namespace machine::pointer
