// The machine's clock: real (a monotonic clock) or virtual (time that the machine itself
// advances, so that runs are deterministic and never wait in real time). A journal replay
// runs it virtual, with every reading taken from the journal.
#pragma once

#include <cstdint>

namespace machine::clock {

// Starts the clock at 0 in the mode the settings ask for; tests call it to reset.
void start(bool virtual_mode);
bool is_virtual();
// Goes on in the other mode from the present moment (the fast run before a start phase
// hands over to the real clock): time neither jumps nor goes back.
void continue_in_mode(bool virtual_mode);

// Microseconds since start. Reading this costs nothing. Readings on the machine's own
// thread are what the show is handed, so a journal writes them down (and a replay supplies them).
uint64_t now_us();
// The same time for the host's own use (recorders, captures): never journaled. In a replay,
// the last reading handed out.
uint64_t host_now_us();
// Virtual mode: advances time by this much (a device's cost). Real mode: nothing.
void charge_us(uint64_t microseconds);
// Virtual mode: jumps forward to the moment (never back). Real mode: sleeps until it.
void wait_until_us(uint64_t moment);

// Where the program works long without reading the clock (its start-up loading its files), a
// host that shares its thread (a browser's page) gets a turn when one is due; time the host
// held the program paused meanwhile is left out of the real clock.
void let_host_run();

// The program's clock read: hundredths of a second since start. In virtual mode each read
// advances time by 10 us, so that busy-waits on the clock end.
uint32_t read_ticks();

// Called after every clock read, so that a device can act on the time a busy-wait reaches
// (the display shows a palette change at the next refresh boundary). nullptr for none.
void set_read_observer(void (*observer)());

// The machine holds the show still (a pause): from hold to release the clock stands, and the
// real clock leaves the time held out, so that the show goes on from the moment it stopped.
// Readings of either kind of time stand too, on every thread (the sound device's pull too).
void hold();
void release();
bool held();
// Virtual mode, while held: the time held grows by this much, for what runs meanwhile (the
// input script's events). Real mode: nothing, the time held is measured.
void pass_held_time(uint64_t microseconds);
// All the time held since start: the input script counts it, the show's clock does not.
uint64_t held_us();

// Seconds since midnight at start (from the settings, the real local time or the journal).
int start_time_of_day();

}  // namespace machine::clock
