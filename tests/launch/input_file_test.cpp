/*
 * Checks what launch::ReadInputFile returns for regular files, missing paths, directories, devices
 * and pipes. An empty error means success, and missing separates an absent path from one that was
 * refused. The inputs are made in a temporary directory, apart from a device and a pipe.
 */
#include "launch/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

TEST(InputFile, ReadsAFileWholeAndSaysWhenItIsMissing)
{
    support::TempDir dir("hdvx_input_file");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir.Path("keys.txt")) << "ENTER ESC";
    const launch::InputFile file = launch::ReadInputFile(dir.Path("keys.txt"));
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.text, "ENTER ESC");

    const launch::InputFile missing = launch::ReadInputFile(dir.Path("none.txt"));
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.error, dir.Path("none.txt") + ": no such file");
}

// None of these may hang, abort or fill the memory.
TEST(InputFile, RefusesWhatIsNoFileAndWhatIsTooLarge)
{
    support::TempDir dir("hdvx_input_file");
    std::filesystem::create_directory(dir.Path("folder"));
    std::ofstream(dir.Path("huge.json")).close();
    // Sets the size without writing the data. One byte over the limit is refused, while limit.json
    // below, exactly at it, is accepted.
    std::filesystem::resize_file(dir.Path("huge.json"), launch::kMaxInputFileBytes + 1);
    std::ofstream(dir.Path("limit.json")).close();
    std::filesystem::resize_file(dir.Path("limit.json"), launch::kMaxInputFileBytes);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.Path("folder"), dir.Path("folder") + ": is a directory"},
        {"/dev/zero", "/dev/zero: is not a file (a device or socket)"},
        {dir.Path("huge.json"),
         dir.Path("huge.json") + ": larger than 8 MiB, the limit of an input file"},
        {dir.Path("limit.json"), ""},
    };
    for (const auto& c : cases) {
        const launch::InputFile file = launch::ReadInputFile(c.path);
        EXPECT_EQ(file.error, c.error) << c.path;
        EXPECT_FALSE(file.missing) << c.path;
    }
}

TEST(InputFile, APipeIsReadUpToTheLimitAndAnUnwrittenFifoReadsEmpty)
{
    support::TempDir dir("hdvx_input_file");
    // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    const launch::InputFile fifo = launch::ReadInputFile(dir.Path("fifo"));
    EXPECT_EQ(fifo.error, "");
    EXPECT_EQ(fifo.text, "");

    // The output has no end and a pipe has no size to ask for, so the limit must act during
    // reading.
    FILE* endless = popen("yes 2>/dev/null", "r");
    ASSERT_NE(endless, nullptr);
    const launch::InputFile piped = launch::ReadInputFile("/dev/fd/" + std::to_string(fileno(endless)));
    EXPECT_NE(piped.error.find("larger than 8 MiB"), std::string::npos) << piped.error;
    // What was read before the limit is dropped, not handed over as a truncated text.
    EXPECT_EQ(piped.text, "");
    // Closing the read end makes the next write of yes fail, so it exits and the wait in pclose
    // ends.
    pclose(endless);
}

}  // namespace
