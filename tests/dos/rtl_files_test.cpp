// The run-time library's files: only regular files are read. A folder would give a size
// from seeking to its end (2^63 - 1 on Linux), and a FIFO without a writer would hold the
// program in its open for ever; both are refused like a missing file, and nothing is left open.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

#include "platform/rtl.h"
#include "temp_folder.h"

namespace {

TEST(RtlFiles, FoldersFifosAndDevicesAreRefusedLikeMissingFiles) {
    TempFolder folder{"mode13-rtl"};
    std::filesystem::create_directory(folder.file("folder.pcx"));
    ASSERT_EQ(mkfifo(folder.file("fifo.pcx").c_str(), 0600), 0);
    int open_before = open_file_count();
    for (std::string name :
         {folder.file("folder.pcx"), folder.file("fifo.pcx"), std::string("/dev/zero"), folder.file("missing.pcx")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open_file(name.c_str(), "rb"), nullptr);
        EXPECT_EQ(last_file_error(), ENOENT);
        long size = 12345;
        EXPECT_FALSE(file_size_of(name.c_str(), &size));
        EXPECT_EQ(last_file_error(), ENOENT);
        EXPECT_EQ(size, 12345) << "no size is given for what is not a file";
    }
    EXPECT_EQ(open_file_count(), open_before);
}

TEST(RtlFiles, ARegularFileIsReadAndItsSizeKnown) {
    TempFolder folder{"mode13-rtl"};
    std::ofstream(folder.file("picture.pcx"), std::ios::binary) << "0123456789";
    long size = 0;
    ASSERT_TRUE(file_size_of(folder.file("picture.pcx").c_str(), &size));
    EXPECT_EQ(size, 10);
    RtlFile* file = open_file(folder.file("picture.pcx").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(seek_file(file, 0, SEEK_END), 0);
    EXPECT_EQ(tell_file(file), 10);
    ASSERT_EQ(seek_file(file, 2, SEEK_SET), 0);
    char bytes[4] = {};
    EXPECT_EQ(read_file(bytes, 1, 3, file), 3u);
    EXPECT_EQ(std::string(bytes), "234");
    close_file(file);
}

}  // namespace
