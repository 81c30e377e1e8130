// The start-up's random choices. The generator is seeded once, on the first draw, from the
// seconds of the time of day, so every random event of a run follows from that one value.
#include "assets/assets.h"
#include "platform/check.h"
#include "platform/rtl.h"

int random_below(int n) {
    MODE13_CHECK(n >= 1, "a choice among %d", n);
    if (seed_pending) {
        seed_random(static_cast<uint32_t>(read_local_time().second));
        int r = next_random();
        seed_random(static_cast<uint32_t>(r * 1000 / 32768));
        seed_pending = 0;
    }
    float fraction = static_cast<float>(next_random()) * (1.0f / 32768.0f);
    return static_cast<int>(fraction * static_cast<float>(n));
}

// With fewer than two values to draw from, the loop would never end.
int random_below_except(int n, int excluded) {
    MODE13_CHECK(n >= 2, "a choice among %d except %d", n, excluded);
    int value;
    do {
        value = random_below(n);
    } while (value == excluded);
    return value;
}
