// The input script: good lines become events, malformed ones are refused naming their line,
// and events reach the keyboard and the pointer when the clock reaches their tick.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dos/clock.h"
#include "host/input_script.h"
#include "host_test_support.h"
#include "machine.h"
#include "platform/dos.h"
#include "platform/kit2d.h"
#include "settings/settings.h"

namespace {

using machine::host::ScriptEvent;

TEST(InputScript, ReadsKeysExtendedKeysAndPointerEvents) {
    // Seven lines give five events: the comment and the blank line add none, and leading blanks
    // and a trailing comment are dropped.
    const std::string text =
        "# steering a short run\n"
        "\n"
        "0 key 65\n"
        "  12 key 0x1b   # Escape in hex\n"
        "12 key 0 72\n"
        "300 pointer -5 400 3\n"
        "300 pointer 10 20 0\n";
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(machine::host::parse_input_script(text, "steer.txt", &events, &error)) << error;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(events[0].is_key && events[0].tick == 0 && events[0].key_byte_count == 1 &&
                events[0].key_bytes[0] == 65);
    EXPECT_TRUE(events[1].is_key && events[1].tick == 12 && events[1].key_byte_count == 1 &&
                events[1].key_bytes[0] == 27);
    // An extended key is one event of two bytes, 0 and then the scan code, so both bytes share one
    // tick.
    EXPECT_TRUE(events[2].is_key && events[2].key_byte_count == 2 && events[2].key_bytes[0] == 0 &&
                events[2].key_bytes[1] == 72);
    // The parser keeps a position as written, even one off the screen; confining it is left to the
    // time the event is played.
    EXPECT_TRUE(!events[3].is_key && events[3].tick == 300 && events[3].x == -5 && events[3].y == 400 &&
                events[3].buttons == 3);
    EXPECT_TRUE(!events[4].is_key && events[4].x == 10 && events[4].y == 20 && events[4].buttons == 0);
}

// Ticks run to the top of the clock's unsigned 32 bits, ten digits.
TEST(InputScript, TicksReachTheTopOfTheClock) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(
        machine::host::parse_input_script("1000000000 key 65\n4294967295 key 0x1b\n", "late.txt", &events, &error))
        << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].tick, 1000000000u);
    EXPECT_EQ(events[1].tick, 4294967295u);
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirLineNumber) {
    const char* bad_lines[] = {
        "10 key 256",        "10 key 0",           "10 key 0 256",     "10 key -1",  "ten key 27",
        "-1 key 27",         "10 key 27 27",       "10 key 1e3",       "10 key 0x",  "10 key 0x0x5",
        "10 pointer 1 2",    "10 pointer 1 2 4",   "10 pointer a 2 1", "10 jump 27", "10",
        "10 pause 1",        "10 pause pause",
        "5 key 27",                                 // before the tick of the line above it
        "4294967296 key 27", "04294967295 key 27",  // past the clock, or more than ten digits
    };
    for (const char* bad : bad_lines) {
        std::string text = "# header\n10 key 65\n" + std::string(bad) + "\n20 key 66\n";
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(machine::host::parse_input_script(text, "steer.txt", &events, &error)) << bad;
        EXPECT_EQ(error.rfind("mode13: MODE13_INPUT steer.txt, line 3: ", 0), 0u) << bad << " -> " << error;
    }
}

// A line's own text in the message is cut short and shows its control characters escaped:
// a 3 MB first word gave a 3 MB message, and escape sequences reached the terminal.
TEST(InputScript, AMalformedLinesTextIsEchoedCutShortAndEscaped) {
    struct Case {
        std::string word, shown;
    };
    const Case cases[] = {
        {std::string(3 << 20, 'x'), std::string(80, 'x') + "..."},
        {"\x1b]0;owned\x07\x1b[2J\x9b", "\\x1b]0;owned\\x07\\x1b[2J\\x9b"},
        {std::string("t\xc2\x9b") + "1", "t\\xc2\\x9b1"},  // the C1 control CSI, written in UTF-8
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},        // letters outside ASCII stay as they are
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(machine::host::parse_input_script(c.word + " key 27\n", "steer.txt", &events, &error));
        EXPECT_EQ(error, "mode13: MODE13_INPUT steer.txt, line 1: '" + c.shown + "' is not a tick");
    }
}

TEST(InputScript, ProgramExits64OnAMalformedScriptNamingTheLine) {
    std::string folder = host_test::scratch_folder("script-exit");
    host_test::write_text_file(folder + "keys.txt", "0 key 65\n\n4 pointer 1 2\n");
    // The frame log goes to standard output, so that a frame shown by the driver would appear in
    // the captured text.
    auto result = host_test::run_command("env MODE13_VIDEO=headless MODE13_INPUT=" + folder +
                                         "keys.txt MODE13_FRAME_LOG=/dev/stdout " HOST_DRIVER);
    EXPECT_EQ(result.exit_code, 64);
    EXPECT_EQ(result.output.rfind("mode13: MODE13_INPUT " + folder + "keys.txt, line 3: ", 0), 0u) << result.output;
    // The first newline is also the last character, so the output is the one message line with no
    // frame logged after it.
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << "nothing ran: " << result.output;
}

// A FIFO would hold the machine up for ever if it were opened to be read; /proc/self/mem is
// a regular file whose first bytes cannot be read.
TEST(InputScript, AScriptThatIsNoReadableFileIsRefused) {
    std::string fifo = host_test::scratch_folder("script-fifo") + "keys.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, reason;
    };
    const Case cases[] = {
        {"/nonexistent/keys.txt", "missing"},
        {host_test::scratch_folder("script-folder"), "a directory, not a file"},
        {fifo, "not a regular file"},
        {"/proc/self/mem", "read error: Input/output error"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Loading accepts a path whatever it leads to; the script is refused when the machine
        // starts, which is why the two calls have opposite expectations.
        ASSERT_TRUE(machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_INPUT=" + c.path, &error));
        EXPECT_FALSE(machine::start_machine(&error)) << c.path;
        EXPECT_EQ(error, "mode13: MODE13_INPUT=" + c.path + " cannot be read (" + c.reason + ")");
    }
}

TEST(InputScript, EventsArriveWhenTheClockReachesTheirTick) {
    std::string folder = host_test::scratch_folder("script-play");
    // Tick 5 holds both a key and a pointer event, to show that events sharing a tick are all
    // delivered.
    host_test::write_text_file(folder + "keys.txt",
                               "0 key 65\n"
                               "5 key 0 72\n"
                               "5 pointer 10 20 1\n"
                               "9 pointer 400 -3 2\n");
    host_test::start_machine_with("MODE13_INPUT=" + folder + "keys.txt");
    PointerDevice mouse{PointerKind::dos_driver, 0, 0};
    open_pointer_device(mouse);
    set_pointer_tracking(true);
    int x, y, buttons;

    // The event at tick 0 is there without waiting, and the next call gives -1 because the
    // following key belongs to tick 5.
    EXPECT_EQ(direct_console_input(), 65);
    EXPECT_EQ(direct_console_input(), -1);
    read_pointer_state(&x, &y, &buttons);
    // Both coordinates are checked in one number: the centre, 160 and 100, gives 160100. The
    // pointer has not moved yet, as its first event is at tick 5.
    EXPECT_EQ(x * 1000 + y, 160 * 1000 + 100);
    EXPECT_EQ(buttons, 0);

    // One tick lasts 10000 microseconds here, so 49999 is the last microsecond of tick 4 and 50000
    // the first of tick 5. The pair checks that nothing arrives a moment early.
    machine::clock::wait_until_us(49999);  // tick 4
    EXPECT_EQ(direct_console_input(), -1);
    machine::clock::wait_until_us(50000);  // tick 5
    read_pointer_state(&x, &y, &buttons);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(buttons, 1);
    // The two bytes of the extended key come from two successive calls, 0 first.
    EXPECT_EQ(direct_console_input(), 0);
    EXPECT_EQ(direct_console_input(), 72);

    // The script asks for 400 and -3, which read back as 319 and 0, the nearest place on the
    // screen.
    machine::clock::wait_until_us(90000);  // tick 9: confined to the screen
    read_pointer_state(&x, &y, &buttons);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(buttons, 2);
    machine::stop_machine();
}

// A pause in the script holds the show at its next read, with the clock standing, until the
// script's next pause; the script's own ticks go on meanwhile, so its later events come as
// much earlier by the show's clock.
TEST(InputScript, APauseHoldsTheClockUntilTheScriptsNextPause) {
    std::string folder = host_test::scratch_folder("script-pause");
    host_test::write_text_file(folder + "keys.txt", "5 pause\n20 pause\n25 key 65\n");
    host_test::start_machine_with("MODE13_INPUT=" + folder + "keys.txt");
    machine::clock::wait_until_us(50000);  // tick 5
    EXPECT_EQ(direct_console_input(), -1);
    EXPECT_EQ(machine::clock::now_us(), 50000u) << "the clock stood while paused";
    EXPECT_EQ(machine::clock::held_us(), 150000u);
    machine::clock::wait_until_us(99999);  // the script's tick 24
    EXPECT_EQ(direct_console_input(), -1);
    machine::clock::wait_until_us(100000);  // the script's tick 25
    EXPECT_EQ(direct_console_input(), 65);
    machine::stop_machine();
}

}  // namespace
