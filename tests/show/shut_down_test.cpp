// Shutdown's last step: the count of files left open is reported only when there are some.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cdaudio/cdaudio.h"
#include "platform/rtl.h"
#include "show/show.h"
#include "show_test_machine.h"
#include "tiny_disc.h"

namespace {

using ShutDown = ShowTestMachine;

TEST_F(ShutDown, ReportsFilesLeftOpenOnlyWhenThereAreSome) {
    struct Case {
        int left_open;
        const char* printed;
    };
    const Case cases[] = {
        {0, ""},
        {1, "1 open file(s) left about at exit!"},
        {3, "3 open file(s) left about at exit!"},
    };
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mode13-shutdown-" + std::to_string(getpid()));
    std::string disc = write_tiny_disc(folder);
    for (const Case& c : cases) {
        // Shutdown stops the track first, so the drive must have been started.
        start("MODE13_DISC=" + disc + "\n");
        start_cd_audio();
        int open_before = open_file_count();
        std::vector<RtlFile*> files;
        for (int i = 0; i < c.left_open; ++i) files.push_back(open_file(disc.c_str(), "rb"));
        ASSERT_EQ(open_file_count(), open_before + c.left_open);
        ASSERT_EQ(open_before, 0) << "a file was left open before shutdown";

        testing::internal::CaptureStdout();
        shut_down();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        for (RtlFile* file : files) close_file(file);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
