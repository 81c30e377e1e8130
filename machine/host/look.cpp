// The look now shown, and the one message of a crt look that does not fit.
#include "host/look.h"

#include <cstdio>

#include "host/crt_look.h"
#include "settings/settings.h"

namespace machine::host {

namespace {
Look look = Look::sharp;
bool said_too_small = false;
}  // namespace

Look current_look() { return look; }

void set_look(Look chosen) { look = chosen; }

void reset_look() {
    look = settings().look_crt ? Look::crt : Look::sharp;
    said_too_small = false;
}

Look recording_look(bool exact) {
    if (exact) return settings().look_crt ? Look::crt : Look::sharp;
    return look;
}

bool crt_look_shown_at(Look asked, int width, int height) {
    if (asked != Look::crt) return false;
    if (crt_look_fits(width, height)) return true;
    if (!said_too_small)
        std::fprintf(stderr,
                     "mode13: the crt look needs a picture of at least %d rows (%d a display row); sharp pixels at "
                     "%d x %d\n",
                     crt_least_rows_per_row * 200, crt_least_rows_per_row, width, height);
    said_too_small = true;
    return false;
}

}  // namespace machine::host
