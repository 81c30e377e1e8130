// The host's sound output (being written).
#include "host/audio.h"

namespace machine::host {
void start_audio() {}
void stop_audio() {}
}  // namespace machine::host
