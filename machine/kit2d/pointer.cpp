// The 2D kit's pointer operations, on the DOS mouse driver of the probe order; the serial
// pointers of the probe order are never there.
#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/host_hooks.h"
#include "dos/journal.h"
#include "platform/kit2d.h"
#include "settings/settings.h"

// A replay takes only pointer readings on the screen the driver confines the pointer to.
static_assert(machine::journal_pointer_width == machine::display::width &&
              machine::journal_pointer_height == machine::display::height);

bool pointer_device_present(const PointerDevice& device) {
    return device.kind == PointerKind::dos_driver && !machine::fault_active("no-pointer");
}

void open_pointer_device(const PointerDevice&) { machine::pointer::open(); }

void set_pointer_motion_ratio(int horizontal, int vertical) {
    machine::pointer::set_motion_ratio(horizontal, vertical);
}

void set_pointer_tracking(bool on) { machine::pointer::set_tracking(on); }

void move_pointer(int x, int y) { machine::pointer::move_to(x, y); }

void read_pointer_state(int* x, int* y, int* buttons) {
    machine::host_hooks::poll_input();
    int live_x, live_y, live_buttons;
    machine::pointer::read(&live_x, &live_y, &live_buttons);
    uint64_t read = machine::journal_value(machine::JournalStream::pointer,
                                           machine::pointer_reading(live_x, live_y, live_buttons));
    machine::pointer_from_reading(read, x, y, buttons);
}
