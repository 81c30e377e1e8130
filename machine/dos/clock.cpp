// The machine's clock in its two modes.
#include "dos/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "dos/host_turn.h"
#include "settings/settings.h"

namespace machine::clock {

namespace {
bool virtual_mode_on = true;
uint64_t virtual_us = 0;
std::chrono::steady_clock::time_point real_start = std::chrono::steady_clock::now();
int time_of_day_at_start = 12 * 3600;
void (*read_observer)() = nullptr;
}  // namespace

void start(bool virtual_mode) {
    virtual_mode_on = virtual_mode;
    virtual_us = 0;
    real_start = std::chrono::steady_clock::now();
    int fixed = settings().time_of_day;
    if (fixed >= 0) {
        time_of_day_at_start = fixed;
    } else {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        time_of_day_at_start = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }
}

bool is_virtual() { return virtual_mode_on; }

uint64_t now_us() {
    if (virtual_mode_on) return virtual_us;
    auto elapsed = std::chrono::steady_clock::now() - real_start;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void charge_us(uint64_t microseconds) {
    if (virtual_mode_on) virtual_us += microseconds;
}

void wait_until_us(uint64_t moment) {
    if (virtual_mode_on) {
        if (moment > virtual_us) virtual_us = moment;
        return;
    }
    // A browser's page runs meanwhile; a time it held the program paused is left out.
    uint64_t paused_us = host::give_host_turn_until(real_start + std::chrono::microseconds(moment));
    real_start += std::chrono::microseconds(paused_us);
    std::this_thread::sleep_until(real_start + std::chrono::microseconds(moment));
}

uint32_t read_ticks() {
    charge_us(10);
    if (!virtual_mode_on) real_start += std::chrono::microseconds(host::give_host_turn_when_due());
    if (read_observer) read_observer();
    return static_cast<uint32_t>(now_us() / 10000);
}

void set_read_observer(void (*observer)()) { read_observer = observer; }

int start_time_of_day() { return time_of_day_at_start; }

}  // namespace machine::clock
