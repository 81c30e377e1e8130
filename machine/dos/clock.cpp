// The machine's clock in its two modes.
#include "dos/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "dos/host_turn.h"
#include "dos/journal.h"
#include "settings/settings.h"

namespace machine::clock {

namespace {
using Steady = std::chrono::steady_clock;
bool virtual_mode_on = true;
uint64_t virtual_us = 0;
// The real clock's start, moved on by the time the page or a pause held the program. Atomic:
// the sound device's thread reads the clock while a pause ends.
std::atomic<Steady::rep> real_start_ticks{Steady::now().time_since_epoch().count()};
int time_of_day_at_start = 12 * 3600;
// A pause: the reading that stands while held, when the hold began, and the time held before.
std::atomic<bool> holding{false};
std::atomic<uint64_t> held_reading{0};
Steady::time_point held_since;
uint64_t held_before_us = 0;
void (*read_observer)() = nullptr;
uint32_t last_ticks_read = 0;

// A busy-wait on the real clock reads it millions of times a second; while a journal writes
// the readings down, a read that finds the same hundredth rests briefly, so that the
// journal holds thousands of readings a second of waiting, not millions.
constexpr auto journaled_wait_rest = std::chrono::microseconds(100);

// A program that reads the same hundredth this many times in a row is waiting for the next
// one: a host that shares the program's thread (a browser's page) gets the thread until then,
// rather than the program spinning on it.
constexpr int busy_wait_reads = 100;
int same_ticks_reads = 0;

Steady::time_point real_start() { return Steady::time_point(Steady::duration(real_start_ticks.load())); }
void set_real_start(Steady::time_point t) { real_start_ticks.store(t.time_since_epoch().count()); }
void move_real_start(Steady::duration by) { set_real_start(real_start() + by); }

uint64_t running_us() {
    if (virtual_mode_on) return virtual_us;
    auto elapsed = Steady::now() - real_start();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}
}  // namespace

void start(bool virtual_mode) {
    virtual_mode_on = virtual_mode || replaying();
    virtual_us = 0;
    last_ticks_read = 0;
    same_ticks_reads = 0;
    holding = false;
    held_before_us = 0;
    set_real_start(Steady::now());
    int fixed = settings().time_of_day;
    if (fixed >= 0) {
        time_of_day_at_start = fixed;
    } else {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        time_of_day_at_start = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }
    time_of_day_at_start = static_cast<int>(
        journal_value(JournalStream::time_of_day, static_cast<uint64_t>(time_of_day_at_start)));
}

bool is_virtual() { return virtual_mode_on; }

void continue_in_mode(bool virtual_mode) {
    if (virtual_mode == virtual_mode_on || replaying()) return;
    uint64_t present = host_now_us();
    virtual_mode_on = virtual_mode;
    virtual_us = present;
    set_real_start(Steady::now() - std::chrono::microseconds(present));
}

uint64_t host_now_us() { return holding ? held_reading.load() : running_us(); }

void hold() {
    if (holding) return;
    held_reading = running_us();
    held_since = Steady::now();
    holding = true;
}

void release() {
    if (!holding) return;
    if (!virtual_mode_on) {
        auto held_for = Steady::now() - held_since;
        held_before_us += static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(held_for).count());
        move_real_start(held_for);
    }
    holding = false;
}

bool held() { return holding; }

void pass_held_time(uint64_t microseconds) {
    if (holding && virtual_mode_on) held_before_us += microseconds;
}

uint64_t held_us() {
    if (!holding || virtual_mode_on) return held_before_us;
    auto held_for = Steady::now() - held_since;
    return held_before_us + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(held_for).count());
}

uint64_t now_us() {
    uint64_t reading = journal_value(JournalStream::clock, host_now_us());
    if (replaying()) virtual_us = reading;
    return reading;
}

void charge_us(uint64_t microseconds) {
    if (virtual_mode_on) virtual_us += microseconds;
}

void wait_until_us(uint64_t moment) {
    if (virtual_mode_on) {
        if (moment > virtual_us) virtual_us = moment;
        // The run up to a start phase gives a browser's page its turns too; time held there
        // is no time of the virtual clock's.
        host::give_host_turn_when_due();
        return;
    }
    // A browser's page runs meanwhile; a time it held the program paused is left out.
    uint64_t paused_us = host::give_host_turn_until(real_start() + std::chrono::microseconds(moment));
    move_real_start(std::chrono::microseconds(paused_us));
    if (!host::host_turn_is_the_wait) std::this_thread::sleep_until(real_start() + std::chrono::microseconds(moment));
}

void let_host_run() {
    uint64_t held_us = host::give_host_turn_when_due();
    if (!virtual_mode_on) move_real_start(std::chrono::microseconds(held_us));
}

uint32_t read_ticks() {
    charge_us(10);
    let_host_run();
    if (read_observer) read_observer();
    auto ticks = static_cast<uint32_t>(now_us() / 10000);
    same_ticks_reads = ticks == last_ticks_read ? same_ticks_reads + 1 : 0;
    if (!virtual_mode_on && same_ticks_reads >= busy_wait_reads) {
        auto next_tick = std::chrono::microseconds((static_cast<uint64_t>(ticks) + 1) * 10000);
        move_real_start(std::chrono::microseconds(host::give_host_turn_until(real_start() + next_tick)));
    }
    if (!virtual_mode_on && journaling() && ticks == last_ticks_read) std::this_thread::sleep_for(journaled_wait_rest);
    last_ticks_read = ticks;
    return ticks;
}

void set_read_observer(void (*observer)()) { read_observer = observer; }

int start_time_of_day() { return time_of_day_at_start; }

}  // namespace machine::clock
