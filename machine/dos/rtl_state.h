// The run-time library's state as the rest of the machine sees it.
#pragma once

namespace machine::rtl {

// Back to program start: generator state 1, no files open, no heap allocations counted.
void reset();

// The show's part as it last reported it (0 when none), for frame logs and recordings.
int show_phase();

}  // namespace machine::rtl
