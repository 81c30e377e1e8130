// A journal is a file that people pass around, so a replay takes nothing in it on trust: a
// reading no live run makes, a clock no run has, a file that is no journal or too large, and
// a journal that would replay differently from its run are each refused with exit code 64
// and a one-line message, before the show starts (or, for readings left over, when it ends).
// Each case edits a real journal and seals it again, as someone editing the file would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xxhash.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// ---- a journal's parts ---------------------------------------------------------------

enum Stream { clock_stream, time_of_day, keys, pointer, drive_output, start_phase, stream_count };

struct StepRun {
    int64_t step;
    uint64_t count;
};

struct Journal {
    std::string format, program, settings, ending;
    std::array<std::vector<StepRun>, stream_count> streams;
};

uint64_t pointer_value(int x, int y, int buttons) {
    return uint64_t{static_cast<uint16_t>(x)} << 32 | uint64_t{static_cast<uint16_t>(y)} << 16 |
           static_cast<uint16_t>(buttons);
}

uint64_t readings(const std::vector<StepRun>& runs) {
    uint64_t n = 0;
    for (const StepRun& r : runs) n += r.count;
    return n;
}

void put_number(std::string* out, uint64_t v) {
    for (; v >= 0x80; v >>= 7) out->push_back(static_cast<char>((v & 0x7F) | 0x80));
    out->push_back(static_cast<char>(v));
}

uint64_t get_number(const std::string& in, size_t* at) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        auto byte = static_cast<uint8_t>(in.at((*at)++));
        v |= uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return v;
    }
}

std::string with_checksum(const std::string& body) {
    char line[40];
    std::snprintf(line, sizeof line, "xxh3 %016" PRIx64 "\n",
                  static_cast<uint64_t>(XXH3_64bits(body.data(), body.size())));
    return body + line;
}

std::string sealed(const Journal& j) {
    std::string body = j.format + "\n" + j.program + "\n" + j.settings + "\n" + j.ending + "\n";
    for (const std::vector<StepRun>& runs : j.streams) {
        put_number(&body, runs.size());
        for (const StepRun& r : runs) {
            put_number(&body, (static_cast<uint64_t>(r.step) << 1) ^ static_cast<uint64_t>(r.step >> 63));
            put_number(&body, r.count);
        }
    }
    return with_checksum(body);
}

Journal parsed(const std::string& text) {
    Journal j;
    std::string body = text.substr(0, text.size() - 22);
    size_t a = body.find('\n'), b = body.find('\n', a + 1), c = body.find('\n', b + 1), d = body.find('\n', c + 1);
    j.format = body.substr(0, a);
    j.program = body.substr(a + 1, b - a - 1);
    j.settings = body.substr(b + 1, c - b - 1);
    j.ending = body.substr(c + 1, d - c - 1);
    size_t at = d + 1;
    for (std::vector<StepRun>& runs : j.streams) {
        uint64_t n = get_number(body, &at);
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t step = get_number(body, &at);
            uint64_t count = get_number(body, &at);
            runs.push_back({static_cast<int64_t>(step >> 1) ^ -static_cast<int64_t>(step & 1), count});
        }
    }
    return j;
}

// ---- the fixture ---------------------------------------------------------------------

class JournalReplay : public ::testing::Test {
public:
    void SetUp() override {
        if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
        scratch = fresh_scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        disc = disc_for_run(scratch);
    }
    ProgramResult run(std::vector<std::pair<std::string, std::string>> settings) {
        settings.emplace_back("MODE13_DISC", disc);
        return run_program(run_dir(), settings);
    }
    // The journal of a live run steered by a script that ends it with Escape at tick 1800, in
    // phase 5 (the rotating stars).
    std::string live_journal(const std::string& name, std::vector<std::pair<std::string, std::string>> settings = {}) {
        fs::path script = scratch / (name + ".txt"), journal = scratch / (name + ".journal");
        write_file(script, "150 pointer 40 50 0\n250 pointer 300 180 1\n260 pointer 300 180 0\n1800 key 27\n");
        settings.emplace_back("MODE13_INPUT", script.string());
        settings.emplace_back("MODE13_JOURNAL", journal.string());
        ProgramResult live = run(settings);
        EXPECT_EQ(live.exit_code, 0) << live.err;
        return read_file(journal);
    }
    // A refusal: exit 64, one line on standard error naming the journal and the reason, and
    // nothing of the show (it did not start).
    void expect_refused(const fs::path& file, const std::string& reason, const std::string& name,
                        std::vector<std::pair<std::string, std::string>> settings = {}) {
        settings.emplace_back("MODE13_REPLAY", file.string());
        ProgramResult result = run(settings);
        EXPECT_EQ(result.exit_code, 64) << name << ": " << result.err;
        EXPECT_EQ(result.err.rfind("mode13: MODE13_REPLAY=" + file.string() + " " + reason, 0), 0u)
            << name << ": " << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << name << ": " << result.err;
        EXPECT_EQ(result.out, "") << name;
    }
    fs::path scratch;
    std::string disc;
};

using Edit = std::function<void(Journal&)>;

struct EditCase {
    const char* name;
    Edit edit;
    std::string reason;
};

// Each edit of the good journal, sealed again, is refused for its reason.
template <size_t n>
void expect_edits_refused(JournalReplay& test, const std::string& good, const EditCase (&cases)[n]) {
    for (const EditCase& c : cases) {
        Journal j = parsed(good);
        c.edit(j);
        fs::path file = test.scratch / c.name;
        write_file(file, sealed(j));
        test.expect_refused(file, c.reason, c.name);
    }
}

// Every pointer reading at one place, with these buttons.
Edit pointer_at(int x, int y, int buttons) {
    return [=](Journal& j) {
        uint64_t n = readings(j.streams[pointer]);
        j.streams[pointer] = {{static_cast<int64_t>(pointer_value(x, y, buttons)), 1}, {0, n - 1}};
    };
}

// ---- the tests -----------------------------------------------------------------------

// The release build crashed in the rotating stars on a pointer far off the screen; the other
// readings replayed as if a run could make them.
TEST_F(JournalReplay, ReadingsNoLiveRunMakesAreRefused) {
    const std::string good = live_journal("live");
    const std::string pointer_reason =
        "holds readings that no run of mode13 makes (a pointer outside the 320 x 200 "
        "screen, or buttons other than 0 to 3)";
    const EditCase cases[] = {
        {"x-5000", pointer_at(5000, 100, 0), pointer_reason},
        {"x-10000", pointer_at(10000, 100, 0), pointer_reason},
        {"x-minus-10300", pointer_at(-10300, 100, 0), pointer_reason},
        {"x-32767", pointer_at(32767, 100, 0), pointer_reason},
        {"x-320", pointer_at(320, 100, 0), pointer_reason},
        {"y-200", pointer_at(160, 200, 0), pointer_reason},
        {"y-minus-1", pointer_at(160, -1, 0), pointer_reason},
        {"buttons-4", pointer_at(160, 100, 4), pointer_reason},
        // From (0, 0, 3) a step of 1 reaches (0, 1, 0) after 65533 readings on the screen, with
        // buttons 4 to 65535 between.
        {"buttons-between",
         [](Journal& j) {
             j.streams[pointer] = {{3, 1}, {1, 65533}};
         },
         pointer_reason},
        {"key-256",
         [](Journal& j) {
             uint64_t n = readings(j.streams[keys]);
             j.streams[keys] = {{257, 1}, {-257, 1}, {0, n - 2}};
         },
         "holds readings that no run of mode13 makes (a key code outside the console's 0 to 255)"},
        {"time-of-day-86400",
         [](Journal& j) {
             j.streams[time_of_day] = {{86400, 1}};
         },
         "holds readings that no run of mode13 makes (a time of day past 23:59:59)"},
        {"start-phase-35",
         [](Journal& j) {
             j.streams[start_phase] = {{35, 1}};
         },
         "holds readings that no run of mode13 makes (a start phase past the last phase, 34)"},
        {"clock-back",
         [](Journal& j) {
             auto& clock = j.streams[clock_stream];
             clock.insert(clock.begin() + static_cast<long>(clock.size() / 2), StepRun{-20000, 1});
         },
         "holds readings that no run of mode13 makes (its clock goes back by 20000 us)"},
    };
    expect_edits_refused(*this, good, cases);
}

// A clock frozen or running backwards hung the replay; one that jumps or steps a second a
// read made a show many times longer than any run; readings beyond what a clock's time
// allows were replayed or left over.
TEST_F(JournalReplay, AClockNoRunHasIsRefusedWithoutRunningOnIt) {
    const std::string good = live_journal("live");
    const uint64_t clock_readings = readings(parsed(good).streams[clock_stream]);
    const EditCase cases[] = {
        {"frozen",
         [](Journal& j) {
             j.streams[clock_stream] = {{0, uint64_t{1} << 40}};
         },
         "holds readings that no run of mode13 makes (1099511627776 clock readings in 0 s of its clock)"},
        {"running-back",
         [](Journal& j) {
             j.streams[clock_stream] = {{1000000, 1}, {-1, 999999}};
         },
         "holds readings that no run of mode13 makes (its clock goes back by 1 us)"},
        {"jump-2^62",
         [](Journal& j) {
             j.streams[clock_stream].insert(j.streams[clock_stream].begin() + 10, StepRun{int64_t{1} << 62, 1});
         },
         "holds readings that no run of mode13 makes (its clock runs past 600 s, longer than any showing)"},
        {"a-second-a-read",
         [=](Journal& j) {
             j.streams[clock_stream] = {{1000000, clock_readings}};
         },
         "holds readings that no run of mode13 makes (its clock runs past 600 s, longer than any showing)"},
        {"keys-beyond-the-clock",
         [](Journal& j) {
             j.streams[keys].push_back({0, uint64_t{1} << 40});
         },
         "holds readings that no run of mode13 makes ("},
        {"an-empty-run",
         [](Journal& j) {
             j.streams[pointer].push_back({0, 0});
         },
         "is damaged (a run of 0 readings)"},
    };
    expect_edits_refused(*this, good, cases);
}

// /dev/zero grew past 13 GB, a FIFO hung, a sparse file of 1 GB took 2 GB.
TEST_F(JournalReplay, OnlyARegularFileOfAtMost16MBIsRead) {
    fs::path fifo = scratch / "fifo", folder = scratch / "folder", sparse = scratch / "sparse",
             just_over = scratch / "just-over";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    write_file(sparse, "");
    fs::resize_file(sparse, uint64_t{1} << 30);
    write_file(just_over, "");
    fs::resize_file(just_over, (16 << 20) + 1);
    const std::pair<fs::path, std::string> cases[] = {
        {"/dev/zero", "cannot be read (not a regular file)"},
        {fifo, "cannot be read (not a regular file)"},
        {folder, "cannot be read (a directory, not a file)"},
        {sparse, "cannot be read (larger than 16777216 bytes)"},
        {just_over, "cannot be read (larger than 16777216 bytes)"},
        {scratch / "missing", "cannot be read (missing)"},
    };
    for (const auto& [file, reason] : cases) expect_refused(file, reason, file.string());
}

// A journal made with a frame step of 8 and replayed without it differed from frame 129 on;
// refresh rates were written with six digits; readings left over were taken as a whole run.
TEST_F(JournalReplay, AReplayThatWouldDifferFromItsRunIsRefused) {
    fs::path live_log = scratch / "stepped-live.txt", replay_log = scratch / "stepped-replay.txt";
    live_journal("stepped", {{"MODE13_FRAME_STEP", "8"}, {"MODE13_FRAME_LOG", live_log.string()}});
    fs::path stepped_file = scratch / "stepped.journal";
    expect_refused(stepped_file, "was written with other settings", "frame step left out");
    expect_refused(stepped_file, "was written with other settings", "frame step 4", {{"MODE13_FRAME_STEP", "4"}});
    ProgramResult same = run({{"MODE13_FRAME_STEP", "8"},
                              {"MODE13_REPLAY", stepped_file.string()},
                              {"MODE13_FRAME_LOG", replay_log.string()}});
    EXPECT_EQ(same.exit_code, 0) << same.err;
    EXPECT_EQ(read_file(replay_log), read_file(live_log));

    live_journal("rate", {{"MODE13_REFRESH", "350.0004"}});
    EXPECT_NE(read_file(scratch / "rate.journal").find("\nsettings refresh=350.0004 "), std::string::npos);
    expect_refused(scratch / "rate.journal", "was written with other settings", "refresh",
                   {{"MODE13_REFRESH", "349.9995"}});

    // Five more clock readings after the Escape: the show ends where its run did and the
    // replay says so, after the outputs are written.
    Journal longer = parsed(read_file(scratch / "rate.journal"));
    longer.streams[clock_stream].push_back({10, 5});
    fs::path file = scratch / "left-over";
    write_file(file, sealed(longer));
    fs::path log = scratch / "left-over.txt";
    ProgramResult result = run(
        {{"MODE13_REFRESH", "350.0004"}, {"MODE13_REPLAY", file.string()}, {"MODE13_FRAME_LOG", log.string()}});
    EXPECT_EQ(result.exit_code, 64) << result.err;
    EXPECT_EQ(result.err, "mode13: MODE13_REPLAY=" + file.string() +
                              " holds readings after the run's end (5 clock): it is not a journal of this show with "
                              "these settings\n");
    EXPECT_GT(read_file(log).size(), 0u) << "the frame log of the replay is written";
}

// The build id is the hash of the sources as they are now, taken when the program was built,
// not the commit the tree was configured at.
TEST_F(JournalReplay, AJournalNamesTheSourcesTheProgramWasBuiltFrom) {
    fs::path header = scratch / "build_id.h";
    std::string command = std::string(MODE13_CMAKE) + " -DSOURCE_DIR=" + MODE13_SOURCE_DIR +
                          " -DHEADER=" + header.string() + " -P " + MODE13_SOURCE_DIR + "/cmake/build_id.cmake";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string text = read_file(header);
    size_t quote = text.find("\"src-");
    ASSERT_NE(quote, std::string::npos) << text;
    std::string id = text.substr(quote + 1, text.find('"', quote + 1) - quote - 1);
    EXPECT_EQ(parsed(live_journal("live")).program, "program " + id);
}

// A journal's own text in a refusal is cut short and shows its control characters escaped.
TEST_F(JournalReplay, AJournalsTextIsEchoedCutShortAndEscaped) {
    Journal j = parsed(live_journal("live"));
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J" + std::string(3 << 20, 'A');
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    Journal other_program = j;
    other_program.program = "program " + hostile;
    const Case cases[] = {
        {"format", "mode13 journal " + hostile + "\n" + sealed(j).substr(j.format.size() + 1),
         "is a journal of another format (mode13 journal \\x1b]0;owned\\x07\\x1b[2J"},
        {"program", sealed(other_program),
         "was written by another version of mode13 (program \\x1b]0;owned\\x07\\x1b[2J"},
    };
    for (const Case& c : cases) {
        fs::path file = scratch / c.name;
        write_file(file, c.text);
        ProgramResult result = run({{"MODE13_REPLAY", file.string()}});
        EXPECT_EQ(result.exit_code, 64) << c.name;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << c.name << ": " << result.err.substr(0, 300);
        EXPECT_NE(result.err.find("AAA..."), std::string::npos) << c.name;
        EXPECT_LT(result.err.size(), 400u) << c.name;
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << c.name;
    }
}

}  // namespace
