// The CD-ROM extensions (int 2Fh, AH = 15h): drive count and letters, version, the device
// list, and the device driver request that they hand to the drive's driver.
#include "dos/cdrom.h"
#include "dos/cdrom_drive.h"
#include "dos/cdrom_driver.h"
#include "dos/conventional_memory.h"
#include "dos/real_mode.h"
#include "settings/settings.h"

namespace machine::cdrom {

namespace {

// Answers the CD-ROM extensions' interrupt from a version and a list of drive letters, and changes
// the drives' discs. A letter's place in the list is also its drive's index in drives() and its
// unit number for the driver, so configure and reset rebuild both together and then rewrite the
// device header. A driver request goes from extensions_interrupt, which turns the letter into a
// unit, to handle_request, which answers it in the caller's buffer.
uint16_t version = 0;
std::vector<uint8_t> letters;

constexpr uint16_t invalid_function = 0x0001;
constexpr uint16_t invalid_drive = 0x000F;

// Only the 16-bit register changes; the caller's upper half is kept.
void set_low16(uint32_t& reg, uint16_t value) { reg = (reg & 0xFFFF0000u) | value; }

// The driver's device header, which the device list points at.
void write_device_header() {
    uint8_t* h = conventional::at(uint32_t{conventional::device_header_segment} * 16);
    const uint8_t header[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xC8, 0,   0,   0, 0,
                              'M',  'O',  'D',  'E',  '1',  '3',  'C', 'D', 0, 0};
    std::copy(std::begin(header), std::end(header), h);
    // The header counts letters from 1 where the list counts from 0, so D: is 3 in the list and 4
    // here; 0 stands for no drives.
    h[20] = letters.empty() ? 0 : static_cast<uint8_t>(letters[0] + 1);
    h[21] = static_cast<uint8_t>(letters.size());
}

// The real-mode buffer at ES:BX, if n bytes of it lie in conventional memory.
uint8_t* buffer(const RealModeCall& call, size_t n) {
    // Only BX forms the offset; the upper half of EBX is ignored.
    uint32_t linear = uint32_t{call.es} * 16 + (call.ebx & 0xFFFF);
    return conventional::contains(linear, n) ? conventional::at(linear) : nullptr;
}

// The caller sees a failure as carry set with the code in AX.
void fail(RealModeCall& call, uint16_t code) {
    set_low16(call.eax, code);
    call.flags |= carry_flag;
}

}  // namespace

void configure(uint16_t new_version, const std::vector<uint8_t>& new_letters) {
    version = new_version;
    letters = new_letters;
    // Clearing before resizing gives fresh drives; resizing alone would keep the discs and play
    // state of the old ones.
    drives().clear();
    drives().resize(letters.size());
    write_device_header();
}

void reset() {
    std::lock_guard<std::mutex> hold(drive_mutex());
    version = static_cast<uint16_t>(settings().cd_version);
    letters.clear();
    // 'D' becomes 3; the settings' letters must be capitals.
    for (char letter : settings().cd_drives) letters.push_back(static_cast<uint8_t>(letter - 'A'));
    long forced;
    // A forced version replaces the one from the settings.
    if (fault_value("cd-version", &forced)) version = static_cast<uint16_t>(forced);
    drives().clear();
    drives().resize(letters.size());
    Drive& first = drives()[0];
    if (!fault_active("no-disc")) {
        // Only noted here; load_if_pending reads the sheet when the drive is first used.
        first.sheet = settings().disc;
        first.load_pending = true;
    }
    first.change_unreported = fault_active("disc-changed");
    // One request fails with disk change, and the media-changed block then still reports the
    // change once.
    first.change_answers = first.change_unreported ? 1 : 0;
    clear_request_log();
    write_device_header();
}

void insert_disc(int drive, const std::string& sheet_path, bool as_change) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    if (drive < 0 || drive >= static_cast<int>(drives().size())) return;
    Drive& d = drives()[drive];
    // Drops the old disc along with any play, pause and stretches not yet taken by the sound
    // output.
    d = Drive{};
    d.sheet = sheet_path;
    d.load_pending = true;
    // Read at once rather than on the first request; an empty path leaves the drive without a
    // disc.
    d.load_if_pending();
    d.change_unreported = as_change;
    d.change_answers = as_change ? 1 : 0;
}

void answer_disk_change(int drive, int times) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    if (drive < 0 || drive >= static_cast<int>(drives().size())) return;
    drives()[drive].change_answers = times;
    // Zero times withdraws both signs of a change.
    drives()[drive].change_unreported = times > 0;
}

void insert_disc_image(int drive, std::unique_ptr<disc::Disc> image) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    if (drive < 0 || drive >= static_cast<int>(drives().size())) return;
    // A fresh drive has no load pending, so the image put in next is not replaced by a sheet, and
    // no change is reported.
    drives()[drive] = Drive{};
    drives()[drive].disc = std::move(image);
}

bool disc_present(int drive) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    if (drive < 0 || drive >= static_cast<int>(drives().size())) return false;
    // A sheet still waiting is read now, so asking can itself load the disc.
    drives()[drive].load_if_pending();
    return drives()[drive].disc != nullptr;
}

bool extensions_interrupt(RealModeCall& call) {
    // False leaves the registers untouched and means the call was not handled here; a handled call
    // returns true even when it fails.
    if ((call.eax & 0xFF00) != 0x1500 || fault_active("no-cd-extensions")) return false;
    uint16_t count = static_cast<uint16_t>(letters.size());
    // Cleared up front, so a case need only set carry on failure.
    call.flags &= static_cast<uint16_t>(~carry_flag);
    switch (call.eax & 0xFF) {
        case 0x00:
            set_low16(call.ebx, count);
            set_low16(call.ecx, count ? letters[0] : 0);
            return true;
        case 0x0C: set_low16(call.ebx, version); return true;
        case 0x01: {
            // Five bytes a drive: a unit number and a far pointer to the device header, so three
            // drives need 15.
            uint8_t* out = buffer(call, 5u * count);
            if (!out || fault_active("cd-devlist")) {
                fail(call, invalid_function);
                return true;
            }
            for (uint16_t i = 0; i < count; ++i) {
                out[5 * i] = static_cast<uint8_t>(i);  // one driver, one subunit per drive
                out[5 * i + 1] = 0;
                out[5 * i + 2] = 0;
                // The offset bytes above are 0 and the segment goes low byte first; all entries
                // share the one header.
                out[5 * i + 3] = static_cast<uint8_t>(conventional::device_header_segment);
                out[5 * i + 4] = static_cast<uint8_t>(conventional::device_header_segment >> 8);
            }
            return true;
        }
        case 0x0D: {
            uint8_t* out = buffer(call, count);
            if (!out) {
                fail(call, invalid_function);
                return true;
            }
            std::copy(letters.begin(), letters.end(), out);
            return true;
        }
        case 0x10: {
            uint8_t* request = buffer(call, 13);
            int unit = -1;
            // With letters 3 and 4, CX = 4 selects unit 1.
            for (size_t i = 0; i < letters.size(); ++i)
                if (letters[i] == (call.ecx & 0xFFFF)) unit = static_cast<int>(i);
            // Tested before the buffer, so an unknown drive is reported as such even when the
            // buffer is bad too.
            if (unit < 0) {
                fail(call, invalid_drive);
                return true;
            }
            if (!request) {
                fail(call, invalid_function);
                return true;
            }
            // Written before the driver runs, so the logged bytes already carry the unit.
            request[1] = static_cast<uint8_t>(unit);
            // Carry stays clear even if the driver refuses the request; its error is in the
            // request's status word.
            handle_request(unit, uint32_t{call.es} * 16 + (call.ebx & 0xFFFF));
            return true;
        }
        default: fail(call, invalid_function); return true;
    }
}

}  // namespace machine::cdrom
