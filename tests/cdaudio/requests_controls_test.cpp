// Device requests and the audio controls, seen from the driver's side: the bytes of every
// request kind, the requests each control sends, the table of contents, disc changes.
#include <gtest/gtest.h>

#include <cstring>

#include "cd_test_support.h"
#include "cdaudio/cdaudio.h"
#include "dos/cdrom.h"
#include "dos/conventional_memory.h"
#include "dos/disc_image.h"

namespace {

// Runs the audio controls against the emulated drive and checks the log of requests its driver
// received: their order, their bytes and the control blocks of the IOCTL reads. Most tests start
// the machine, discover the drives, bring the drive into some state, forget the requests sent so
// far and then make the call in question. The table of contents is kept in globals and read when a
// track is first played, so its requests show up only then or after a disc change. On this disc
// track 3 starts at sector 70 and lasts 450 sectors, six seconds.
const std::vector<uint32_t> show_disc = {40, 30, 75 * 6};

// Packs a sector as minute, second and frame, one byte each, after adding the two-second lead-in.
// Sector 70 becomes frame 220, which is 0 min 2 s 70 frames, or 0x000246.
uint32_t red_book_of(uint32_t sector) {
    uint32_t f = sector + 150;
    return (f / 4500) << 16 | (f / 75 % 60) << 8 | f % 75;
}

// Searches from the newest request back. The result refers into the log, so it must be used before
// the log is cleared. The stand-by entry is static to outlive the call, and its 26 filled bytes
// let a caller index it after the failure is reported.
const machine::cdrom::LoggedRequest& last_request(uint8_t command) {
    const auto& log = machine::cdrom::request_log();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->bytes[2] == command) return *it;
    static machine::cdrom::LoggedRequest none{-1, std::vector<uint8_t>(26, 0xEE), {}};
    ADD_FAILURE() << "no request " << int(command);
    return none;
}

// The bytes a request of this length and command has on arrival, before any data field.
std::vector<uint8_t> header_bytes(uint8_t length, uint8_t command) {
    // Bytes not filled in here, such as the status word at 3 and 4, must therefore arrive as zero.
    std::vector<uint8_t> bytes(length, 0);
    bytes[0] = length;
    bytes[1] = 0;  // subunit of the first drive
    bytes[2] = command;
    return bytes;
}

// Stores the value low byte first, as the request's fields are laid out: 0x000246 becomes 46 02 00
// 00.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(DeviceRequests, StartUpSendsTheProtocolsRequestsByteForByte) {
    start_cd(show_disc);
    start_cd_audio();
    const std::vector<uint8_t> commands = {
        command_ioctl_input, command_stop_audio,                                             // play_track: status, stop
        command_ioctl_input, command_ioctl_input, command_ioctl_input, command_ioctl_input,  // TOC
        command_play_audio,  command_ioctl_input, command_stop_audio};                       // play, then pause
    EXPECT_EQ(received_commands(), commands);
    EXPECT_EQ(received_control_codes(),
              (std::vector<uint8_t>{control_audio_status, control_disc_info, control_track_info, control_track_info,
                                    control_track_info, control_audio_status}));

    const auto& ioctl = last_request(command_ioctl_input);
    std::vector<uint8_t> expected = header_bytes(26, command_ioctl_input);
    // The transfer address is offset 0 in a segment known only at run time, so the segment is
    // copied from the request itself and then checked for not being zero.
    uint16_t segment = static_cast<uint16_t>(ioctl.bytes[16] | ioctl.bytes[17] << 8);
    expected[16] = static_cast<uint8_t>(segment);
    expected[17] = static_cast<uint8_t>(segment >> 8);
    expected[18] = sizeof(AudioStatusInfo);
    EXPECT_EQ(ioctl.bytes, expected);
    EXPECT_NE(segment, 0);
    std::vector<uint8_t> block(sizeof(AudioStatusInfo), 0);
    block[0] = control_audio_status;
    EXPECT_EQ(ioctl.control_block, block);

    uint32_t track3 = show_disc[0] + show_disc[1];
    expected = header_bytes(22, command_play_audio);
    // Addressing mode 1 says that the start is a Red Book address. The length after it is still a
    // plain sector count, here 450.
    expected[13] = 1;
    put32(expected, 14, red_book_of(track3));
    put32(expected, 18, show_disc[2]);
    EXPECT_EQ(last_request(command_play_audio).bytes, expected) << "track 3, the last, plays to the lead-out";

    EXPECT_EQ(last_request(command_stop_audio).bytes, header_bytes(13, command_stop_audio));
    // Start-up left the track paused; in any other state this control would send no resume
    // request.
    resume_playback(0);
    EXPECT_EQ(last_request(command_resume_audio).bytes, header_bytes(13, command_resume_audio));
    EXPECT_EQ(machine::conventional::blocks_in_use(), 0) << "every request's blocks are freed";
}

TEST(DeviceRequests, TrackInfoRequestsNameTheirTrackAndTheTableEndsWithTheLeadOut) {
    start_cd(show_disc);
    discover_cd_drives();
    read_toc(0);
    int track = 1;
    for (const auto& r : machine::cdrom::request_log()) {
        if (r.control_block.empty() || r.control_block[0] != control_track_info) continue;
        EXPECT_EQ(r.control_block[1], track++);
    }
    // Ending at 4 proves that tracks 1 to 3 were each asked for once and in order.
    EXPECT_EQ(track, 4);
    EXPECT_EQ(disc_info.lowest_track, 1);
    EXPECT_EQ(disc_info.highest_track, 3);
    // Copies of the packed fields, which a reference cannot bind to.
    uint32_t track3_start = track_table[3].start, entry4_start = track_table[4].start, lead_out = disc_info.lead_out;
    EXPECT_EQ(track3_start, red_book_of(show_disc[0] + show_disc[1]));
    EXPECT_EQ(entry4_start, lead_out);
    // The entry after the last track holds the lead-out, so a track's length is the next entry's
    // start minus its own, for the last track too: 520 - 70 = 450.
    EXPECT_EQ(redbook_to_frames(entry4_start) - redbook_to_frames(track3_start), static_cast<int32_t>(show_disc[2]));
    EXPECT_EQ(toc_valid, 1);
}

TEST(DeviceRequests, RedBookAddressesCountFramesWithoutTheLeadIn) {
    struct Case {
        uint32_t red_book;
        int32_t frames;
    };
    // The lead-in stays in the count: 0x0200 is two seconds, so 150 and not 0. The top byte is
    // ignored, so 0xFF010203 is read as 1 min 2 s 3 frames, 4653.
    for (Case c : {Case{0x00000000, 0}, Case{0x00000200, 150}, Case{0x0024180C, (36 * 60 + 24) * 75 + 12},
                   Case{0xFF010203, (1 * 60 + 2) * 75 + 3}})
        EXPECT_EQ(redbook_to_frames(c.red_book), c.frames) << std::hex << c.red_book;
}

TEST(AudioControls, SendTheRequestsTheDrivesStateCallsFor) {
    enum class State { playing, paused, idle };
    struct Case {
        State state;
        void (*control)(int);
        std::vector<uint8_t> after_status;
    };
    // A first stop request only pauses a playing drive and a second one ends the play, so stopping
    // takes two requests while playing and one when paused. An idle drive gets none.
    const Case cases[] = {
        {State::playing, stop_playback, {command_stop_audio, command_stop_audio}},
        {State::paused, stop_playback, {command_stop_audio}},
        {State::idle, stop_playback, {}},
        {State::playing, pause_playback, {command_stop_audio}},
        {State::paused, pause_playback, {}},
        {State::idle, pause_playback, {}},
        {State::playing, resume_playback, {}},
        {State::paused, resume_playback, {command_resume_audio}},
        {State::idle, resume_playback, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        start_cd(show_disc);
        discover_cd_drives();
        if (c.state != State::idle) play_track(0, 3);
        if (c.state == State::paused) pause_playback(0);
        forget_received();
        c.control(0);
        // Each control asks for the drive's status first and decides by the answer.
        std::vector<uint8_t> expected = {command_ioctl_input};
        expected.insert(expected.end(), c.after_status.begin(), c.after_status.end());
        EXPECT_EQ(received_commands(), expected) << "case " << n;
        ++n;
    }
}

TEST(AudioControls, PlayingDriveIsStoppedBeforeTheTrackStarts) {
    start_cd(show_disc);
    discover_cd_drives();
    play_track(0, 1);
    // Playing track 1 has also read the table of contents, which is why no such requests appear
    // below.
    forget_received();
    play_track(0, 3);
    EXPECT_EQ(received_commands(), (std::vector<uint8_t>{command_ioctl_input, command_stop_audio, command_play_audio}))
        << "the table of contents is already known";
}

TEST(AudioControls, DiscWithoutATrack3PlaysNothing) {
    start_cd({40, 30});
    start_cd_audio();
    // The table ends at track 2, so the call returns quietly instead of ending the program.
    for (uint8_t command : received_commands()) EXPECT_NE(command, command_play_audio);
    EXPECT_EQ(toc_valid, 1);
}

// A disc made in memory: tracks of one silent sector each, with these numbers.
std::unique_ptr<machine::disc::Disc> numbered_disc(const std::vector<int>& numbers) {
    auto disc = std::make_unique<machine::disc::Disc>();
    for (size_t i = 0; i < numbers.size(); ++i) {
        machine::disc::TocEntry entry;
        entry.number = numbers[i];
        entry.start = entry.first = static_cast<uint32_t>(i);
        entry.control_adr = 0x01;
        disc->tracks.push_back(entry);
    }
    // Track i fills sector i alone, so the lead-out comes right after the last track.
    disc->lead_out = static_cast<uint32_t>(numbers.size());
    disc->extents.push_back(machine::disc::DiscExtent{0, disc->lead_out, -1, 0, 0, 2352, true});
    return disc;
}

TEST(AudioControls, TracksPastNinetyNineStayOutsideTheTable) {
    start_cd({1});
    discover_cd_drives();
    std::vector<int> numbers;
    for (int t = 1; t <= 120; ++t) numbers.push_back(t);
    // The disc goes in before anything was played, so the table is read from this one and not from
    // the disc of start_cd.
    machine::cdrom::insert_disc_image(0, numbered_disc(numbers));
    play_track(0, 3);
    // Byte 18 is the low byte of the length: track 4's start minus track 3's.
    EXPECT_EQ(last_request(command_play_audio).bytes[18], 1) << "track 3 is one sector";
    for (const auto& r : machine::cdrom::request_log()) {
        if (!r.control_block.empty() && r.control_block[0] == control_track_info) {
            EXPECT_LE(r.control_block[1], 99);
        }
    }
    forget_received();
    // Both tracks are on the disc but past the table's last number, so they are passed over
    // without an error.
    play_track(0, 100);
    play_track(0, 120);
    for (uint8_t command : received_commands()) EXPECT_NE(command, command_play_audio);
}

TEST(AudioControls, TableWithLowestAboveHighestPlaysNothing) {
    start_cd({1});
    discover_cd_drives();
    // The first track's number becomes the lowest and the last one's the highest, so a loop from 5
    // to 2 never runs. The table still counts as read, and the second play asks for the status
    // alone.
    machine::cdrom::insert_disc_image(0, numbered_disc({5, 2}));
    play_track(0, 3);
    play_track(0, 5);
    for (uint8_t command : received_commands()) EXPECT_NE(command, command_play_audio);
    EXPECT_EQ(received_control_codes(),
              (std::vector<uint8_t>{control_audio_status, control_disc_info, control_audio_status}))
        << "no track is asked for";
}

TEST(DiskChange, RequestIsRepeatedAndTheTableOfContentsReadAgain) {
    start_cd(show_disc);
    start_cd_audio();
    machine::cdrom::answer_disk_change(0, 1);
    forget_received();
    play_track(0, 3);
    // The status request is sent twice, the second time as the repeat. The change also voids the
    // table read at start-up, so disc info and all three tracks are fetched again before the play.
    EXPECT_EQ(received_control_codes(),
              (std::vector<uint8_t>{control_audio_status, control_audio_status, control_disc_info, control_track_info,
                                    control_track_info, control_track_info}));
    EXPECT_EQ(received_commands().back(), command_play_audio);
    EXPECT_EQ(toc_valid, 1);
}

TEST(DiskChange, RepeatIsBoundedAndThenFailsLikeAnyError) {
    start_cd(show_disc);
    discover_cd_drives();
    machine::cdrom::answer_disk_change(0, disk_change_repeats);
    uint16_t status;
    uint32_t start, end;
    read_audio_status(0, &status, &start, &end);
    // The first try and the repeats add up to one more than the limit, and the last of them
    // succeeds.
    EXPECT_EQ(machine::cdrom::request_log().size(), static_cast<size_t>(disk_change_repeats) + 1);

    // One more disk-change answer than there are repeats: the last try fails too, and its status
    // 810f is reported like another error's.
    machine::cdrom::answer_disk_change(0, disk_change_repeats + 1);
    ChildResult result = run_in_child([] {
        uint16_t s;
        uint32_t a, b;
        read_audio_status(0, &s, &a, &b);
    });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Fatal Error - 'ioctl (3) failed error code 810f\n'\n");
}

TEST(DeviceRequests, EveryFailureEndsTheProgramWithItsMessage) {
    struct Case {
        const char* settings;
        void (*action)();
        const char* message;
    };
    // Discovery has used DOS blocks 1 to 4, so a first request takes 5 for its buffer, 6 for its
    // header and 7 for the stack of the real-mode call. The number in brackets is the command code
    // in decimal.
    const Case cases[] = {
        {"MODE13_FAULT=no-disc\n", start_cd_audio, "ioctl (3) failed error code 8102\n"},
        {"MODE13_FAULT=dos-alloc-fail=5\n", start_cd_audio, "buffer alloc\n"},
        {"MODE13_FAULT=dos-alloc-fail=6\n", start_cd_audio, "io_hdr alloc\n"},
        {"MODE13_FAULT=dos-alloc-fail=7\n", start_cd_audio, "dpmi intr trans failed"},
        {"",
         [] {
             // With one drive found, 0 is the only valid index; 1 and -1 test both sides of it.
             discover_cd_drives();
             stop_audio(1);
         },
         "Trying to access a invalid drive"},
        {"",
         [] {
             discover_cd_drives();
             stop_audio(-1);
         },
         "Trying to access a invalid drive"},
        {"",
         [] {
             discover_cd_drives();
             // Sends the request without looking at the status first, unlike resume_playback, so
             // the idle drive gets to refuse it.
             resume_audio(0);
         },
         "ioctl (136) failed error code 810c\n"},
    };
    for (const Case& c : cases) {
        start_cd(show_disc, c.settings);
        ChildResult result = run_in_child(c.action);
        EXPECT_EQ(result.exit_code, 1) << c.message;
        EXPECT_EQ(result.err, std::string("Fatal Error - '") + c.message + "'\n");
    }
}

TEST(DeviceRequests, RequestThatTheExtensionsRefuseCountsAsFailed) {
    start_cd(show_disc);
    discover_cd_drives();
    cd_drive_letters[0] = 25;  // Z:, which is no CD-ROM drive
    ChildResult result = run_in_child([] { stop_audio(0); });
    EXPECT_EQ(result.exit_code, 1);
    // 8000 is the error bit alone. The errors that the driver itself returned, such as 8102, also
    // have the done bit 0x0100.
    EXPECT_EQ(result.err, "Fatal Error - 'ioctl (133) failed error code 8000\n'\n");
}

}  // namespace
