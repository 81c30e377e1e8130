// Shutdown's last step: the count of files left open is reported only when there are some.
#include <cstdio>
#include <vector>

#include "platform/rtl.h"
#include "show/show.h"
#include "show_test_machine.h"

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
    // Shutdown stops the track first, on the drive that start-up found.
    find_cd_drives();
    for (const Case& c : cases) {
        int open_before = open_file_count();
        std::vector<RtlFile*> files;
        for (int i = 0; i < c.left_open; ++i) files.push_back(open_file(test_disc().c_str(), "rb"));
        ASSERT_EQ(open_file_count(), open_before + c.left_open);
        ASSERT_EQ(open_before, 0) << "a file was left open before shutdown";

        testing::internal::CaptureStdout();
        shut_down();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        for (RtlFile* file : files) close_file(file);
    }
}

}  // namespace
