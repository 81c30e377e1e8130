// The CD-ROM extensions and the device driver behind them, spoken to in real mode.
#include <gtest/gtest.h>

#include "dos/cdrom.h"
#include "dos/clock.h"
#include "dos/conventional_memory.h"
#include "dos_test_support.h"
#include "settings/settings.h"
#include "test_disc.h"

namespace {

// Requests go to the emulated drive as byte blocks, and the tests check the status word and the
// bytes written back. Tests of the extensions call multiplex, those of the driver send requests
// through drive_request. A status word combines these flags with an error code in its low byte, so
// error | done | 0x02 is 0x8102. Play position follows the emulated clock, which the tests move on
// by hand at 75 sectors a second.
constexpr uint16_t done = 0x0100, busy = 0x0200, error = 0x8000;

// Lengths in sectors: the tracks start at 0, 40 and 70, and the disc ends at 370.
const std::vector<uint32_t> three_tracks = {40, 30, 75 * 4};

std::string disc_settings(const std::string& name, const std::string& faults = "") {
    std::string sheet = write_test_disc(fresh_scratch_folder(name), three_tracks);
    return "MODE13_DISC=" + sheet + "\n" + (faults.empty() ? "" : "MODE13_FAULT=" + faults + "\n");
}

// Byte 0 selects the question and byte 1 carries its argument, such as the track number for code
// 11. The block's size matters too, as the driver checks it.
std::vector<uint8_t> control(uint8_t code, size_t size, uint8_t byte1 = 0) {
    std::vector<uint8_t> block(size, 0);
    block[0] = code;
    if (size > 1) block[1] = byte1;
    return block;
}

// The driver's answer is written into the same block, so a block must be reset where old bytes
// could be taken for new ones.
uint16_t ioctl(std::vector<uint8_t>* block) { return status_of(drive_request(ioctl_request(), block)); }

TEST(CdromExtensions, ReportDrivesVersionDeviceListAndLetters) {
    start_dos();
    // Drives 3 and 5 are D and F. The gap shows that the letters come from the list and are not
    // counted up from the first.
    machine::cdrom::configure(0x020A, {3, 5});
    machine::RealModeCall count = multiplex(0x1500);
    EXPECT_EQ(count.ebx & 0xFFFF, 2u);
    EXPECT_EQ(count.ecx & 0xFFFF, 3u);
    EXPECT_EQ(multiplex(0x150C).ebx & 0xFFFF, 0x020Au);

    // Segment 0x3000 starts at linear address 0x3000 * 16 = 0x30000.
    uint8_t* buffer = machine::conventional::at(0x3000 * 16);
    machine::RealModeCall list = multiplex(0x1501, 0, 0, 0x3000);
    EXPECT_EQ(list.flags & machine::carry_flag, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(buffer[5 * i], i) << "subunit of drive " << i;
        // Each drive has five bytes: the subunit, then a far pointer to the device header with the
        // offset in bytes 1 and 2 and the segment in bytes 3 and 4, low byte first.
        uint16_t segment = static_cast<uint16_t>(buffer[5 * i + 3] | buffer[5 * i + 4] << 8);
        const uint8_t* header = machine::conventional::at(uint32_t{segment} * 16 +
                                                          (buffer[5 * i + 1] | buffer[5 * i + 2] << 8));
        EXPECT_EQ(header[4] | header[5] << 8, 0xC800) << "a character device that handles IOCTL";
    }
    multiplex(0x150D, 0, 0, 0x3000);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 5);
}

TEST(CdromExtensions, FaultsHideThemOrChangeTheirVersion) {
    start_dos("MODE13_FAULT=no-cd-extensions\n");
    EXPECT_EQ(multiplex(0x1500).ebx & 0xFFFF, 0u);
    start_dos("MODE13_FAULT=cd-version=0x0209\n");
    EXPECT_EQ(multiplex(0x150C).ebx & 0xFFFF, 0x0209u);
    start_dos("MODE13_FAULT=cd-devlist\n");
    EXPECT_NE(multiplex(0x1501, 0, 0, 0x3000).flags & machine::carry_flag, 0);
}

TEST(CdromExtensions, RequestForALetterThatIsNoCdromDriveFailsWithCarry) {
    start_dos();
    uint8_t* at = machine::conventional::at(0x2000 * 16);
    std::vector<uint8_t> request = header_request(0x85);
    std::copy(request.begin(), request.end(), at);
    // Drive number 2 is C, counted from A = 0.
    machine::RealModeCall call = multiplex(0x1510, 0, 2, 0x2000);
    EXPECT_NE(call.flags & machine::carry_flag, 0);
    EXPECT_EQ(call.eax & 0xFFFF, 0x000Fu);
    EXPECT_TRUE(machine::cdrom::request_log().empty()) << "the driver was not called";
}

TEST(CdromDriver, TableOfContentsComesFromTheImage) {
    start_dos(disc_settings("toc"));
    std::vector<uint8_t> info = control(10, 7);
    EXPECT_EQ(ioctl(&info), done);
    EXPECT_EQ(info[1], 1);
    EXPECT_EQ(info[2], 3);
    uint32_t total = three_tracks[0] + three_tracks[1] + three_tracks[2];
    // The lead-out starts where the last track ends, at sector 370.
    EXPECT_EQ(dword_at(info, 3), red_book_of(total));
    for (int t = 1; t <= 3; ++t) {
        std::vector<uint8_t> track = control(11, 7, static_cast<uint8_t>(t));
        EXPECT_EQ(ioctl(&track), done);
        uint32_t start = 0;
        for (int k = 1; k < t; ++k) start += three_tracks[k - 1];
        EXPECT_EQ(dword_at(track, 2), red_book_of(start)) << "track " << t;
        // Bit 0x40 of the control byte marks a data track.
        EXPECT_EQ(track[6] & 0x40, 0) << "audio";
    }
}

TEST(CdromDriver, AnswersNoDiscUnknownCommandsAndBadLengthsWithTheirErrors) {
    start_dos("MODE13_FAULT=no-disc\n");
    std::vector<uint8_t> status = control(15, 11);
    EXPECT_EQ(ioctl(&status), error | done | 0x02);
    std::vector<uint8_t> device = control(6, 5);
    // Device status describes the drive and not the disc, so it succeeds with no disc and reports
    // that in bit 0x800.
    EXPECT_EQ(ioctl(&device), done);
    EXPECT_NE(dword_at(device, 1) & 0x800, 0u) << "no disc";

    start_dos(disc_settings("errors"));
    EXPECT_EQ(status_of(drive_request(header_request(0x80 + 0x06))), error | done | 0x03);
    std::vector<uint8_t> unknown_code = control(13, 11);
    EXPECT_EQ(ioctl(&unknown_code), error | done | 0x03);
    // Code 15 needs 11 bytes. With 4 the code is known but the length is wrong, which gives error
    // 5 and not 3.
    std::vector<uint8_t> short_block = control(15, 4);
    EXPECT_EQ(ioctl(&short_block), error | done | 0x05);
}

TEST(CdromDriver, DiscChangeIsAnsweredOnceWithInvalidDiskChange) {
    start_dos(disc_settings("change", "disc-changed"));
    std::vector<uint8_t> status = control(15, 11);
    EXPECT_EQ(ioctl(&status), error | done | 0x0F);
    EXPECT_EQ(ioctl(&status), done);
    std::vector<uint8_t> changed = control(9, 2);
    // The error above and this media-changed byte are reported separately: using up the error
    // leaves the byte at 0xFF for one reading, and then it turns to 1, unchanged.
    EXPECT_EQ(ioctl(&changed), done);
    EXPECT_EQ(changed[1], 0xFF);
    EXPECT_EQ(ioctl(&changed), done);
    EXPECT_EQ(changed[1], 0x01);
}

TEST(CdromDriver, PlayStopAndResumeFollowTheProtocolsStateMachine) {
    start_dos(disc_settings("states"));
    uint32_t track2 = three_tracks[0];
    std::vector<uint8_t> status = control(15, 11);
    auto audio_status = [&] {
        // The block is rebuilt for each query, so that no answer from an earlier one is left in
        // it.
        status = control(15, 11);
        return ioctl(&status);
    };

    EXPECT_EQ(status_of(drive_request(play_request(1, red_book_of(track2), 30))), done | busy);
    EXPECT_EQ(audio_status(), done | busy) << "every request shows busy while audio plays";
    // Bit 0 of byte 1 is the paused flag. The dwords at 3 and 7 are the start and end of the range
    // being played or left to resume.
    EXPECT_EQ(status[1] & 1, 0);
    EXPECT_EQ(dword_at(status, 3), red_book_of(track2));
    EXPECT_EQ(dword_at(status, 7), red_book_of(track2 + 30));

    machine::clock::charge_us(200000);  // 15 sectors
    EXPECT_EQ(status_of(drive_request(header_request(0x85))), done) << "stop while playing pauses";
    EXPECT_EQ(audio_status(), done);
    EXPECT_EQ(status[1] & 1, 1);
    EXPECT_EQ(dword_at(status, 3), red_book_of(track2 + 15)) << "the next resume starts where it stopped";
    EXPECT_EQ(dword_at(status, 7), red_book_of(track2 + 30));

    EXPECT_EQ(status_of(drive_request(header_request(0x88))), done | busy);
    // The 15 sectors left take 200 ms, so a full second runs well past the end.
    machine::clock::charge_us(1000000);
    EXPECT_EQ(audio_status(), done) << "the range is used up: play completed";
    EXPECT_EQ(dword_at(status, 3), dword_at(status, 7)) << "no range left";
    EXPECT_EQ(status_of(drive_request(header_request(0x88))), error | done | 0x0C) << "nothing to resume";

    // Mode 0 takes a plain sector number, where mode 1 above takes a minute, second and frame
    // address.
    drive_request(play_request(0, track2, 30));
    drive_request(header_request(0x85));
    // The first stop paused and kept the range. This one drops it, so the paused flag clears and
    // start equals end.
    EXPECT_EQ(status_of(drive_request(header_request(0x85))), done) << "a second stop ends the play";
    EXPECT_EQ(audio_status(), done);
    EXPECT_EQ(status[1] & 1, 0);
    EXPECT_EQ(dword_at(status, 3), dword_at(status, 7));
}

TEST(CdromDriver, PlayOutsideTheDiscIsRefusedAndAnEmptyPlayPlaysNothing) {
    start_dos(disc_settings("ranges"));
    uint32_t total = three_tracks[0] + three_tracks[1] + three_tracks[2];
    // 360 + 11 = 371 is one sector past the end, while the ten sectors in the next request end
    // exactly at 370.
    EXPECT_EQ(status_of(drive_request(play_request(1, red_book_of(total - 10), 11))), error | done | 0x08);
    EXPECT_EQ(status_of(drive_request(play_request(1, red_book_of(total - 10), 10))), done | busy);
    // No busy flag is expected, even straight after the request that began to play.
    EXPECT_EQ(status_of(drive_request(play_request(1, red_book_of(5), 0))), done);
}

TEST(CdromDriver, QChannelGivesTrackAndIndexInBcdAndTimesInBinary) {
    // Eleven tracks are needed to tell the encodings apart: track 11 is 0x11 in BCD but 0x0B in
    // binary. The 20-second third track does the same for the seconds of the disc time, which are
    // 20 or more here.
    start_dos("MODE13_DISC=" +
              write_test_disc(fresh_scratch_folder("q"), {40, 30, 75 * 20, 10, 10, 10, 10, 10, 10, 10, 10}) + "\n");
    // Seven tracks of 10 sectors lie between track 3 and track 11, which puts the start at sector
    // 1640.
    uint32_t track11 = 40 + 30 + 75 * 20 + 10 * 7;
    drive_request(play_request(0, track11, 10));
    machine::clock::charge_us(40000);  // 3 sectors
    std::vector<uint8_t> q = control(12, 11);
    EXPECT_EQ(ioctl(&q), done | busy);
    EXPECT_EQ(q[2], 0x11) << "track 11 in BCD";
    EXPECT_EQ(q[3], 0x01);
    EXPECT_EQ(q[6], 3) << "frames into the track";
    uint32_t absolute = red_book_of(track11 + 3);
    EXPECT_EQ(q[8], absolute >> 16 & 0xFF);
    EXPECT_EQ(q[9], absolute >> 8 & 0xFF);
    EXPECT_EQ(q[10], absolute & 0xFF);
}

}  // namespace

namespace {

TEST(CdromExtensions, VersionAndDriveLettersComeFromTheSettings) {
    start_dos("MODE13_CD_VERSION=2.10\nMODE13_CD_DRIVES=e,D,G\n");
    // The major number goes in the high byte and the minor, read as decimal, in the low one: 2.10
    // gives 0x02 and 0x0A.
    EXPECT_EQ(multiplex(0x150C).ebx & 0xFFFF, 0x020Au);
    EXPECT_EQ(multiplex(0x1500).ebx & 0xFFFF, 3u);
    multiplex(0x150D, 0, 0, 0x3000);
    const uint8_t* letters = machine::conventional::at(0x3000 * 16);
    // The letters keep the order of the setting, unsorted, and the lower-case e counts as E.
    EXPECT_EQ(letters[0], 'E' - 'A');
    EXPECT_EQ(letters[1], 'D' - 'A');
    EXPECT_EQ(letters[2], 'G' - 'A');
}

TEST(CdromExtensions, MalformedVersionOrLettersAreRefusedSettings) {
    // Refused here are a one-digit or absent minor number, a major number too big for a byte,
    // trailing text, a repeated letter, a digit among the letters and a list with no letter in it.
    for (const char* line :
         {"MODE13_CD_VERSION=2.3", "MODE13_CD_VERSION=2", "MODE13_CD_VERSION=300.10", "MODE13_CD_VERSION=2.1x",
          "MODE13_CD_DRIVES=DD", "MODE13_CD_DRIVES=D1", "MODE13_CD_DRIVES=,"}) {
        std::string error;
        EXPECT_FALSE(machine::load_settings_from(line, &error)) << line;
        // The text before '=' is the setting's name, which the error must mention so that the user
        // can find the bad line.
        EXPECT_NE(error.find(std::string(line).substr(0, std::string(line).find('='))), std::string::npos) << error;
    }
}

}  // namespace
