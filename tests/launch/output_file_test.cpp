/*
 * Writes files inside a fresh temporary folder and checks their contents, their mode and what is
 * left around them. An empty string from WriteAtomically or CheckWritable means success; any other
 * text is the reason for a refusal. Leftovers are found by counting the folder's entries.
 */
#include "launch/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

size_t EntriesIn(const std::string& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(OutputFile, ReplacesWholeAndLeavesNothingBeside)
{
    support::TempDir dir("hdvx_output_file");
    const std::string path = dir.Path("state.json");
    // The first text is longer than the second, so writing over it without truncation would leave
    // its tail and fail the read below.
    ASSERT_EQ(launch::WriteAtomically(path, "old contents, longer than the new"), "");
    ASSERT_EQ(launch::WriteAtomically(path, "new"), "");
    EXPECT_EQ(support::ReadFile(path), "new");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(OutputFile, GivesTheUsersUsualMode)
{
    support::TempDir dir("hdvx_output_file");
    const std::string path = dir.Path("report.json");
    // A fixed mask makes the expected mode independent of the caller's: 0666 with 022 cleared is
    // 0644.
    const mode_t previous = umask(022);
    ASSERT_EQ(launch::WriteAtomically(path, "{}"), "");
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

struct Refusal {
    const char* name;
    // A function rather than a string, because the parameters are made before the test's own
    // folder exists.
    std::string (*path)(const support::TempDir&);
    const char* reason;
};

class OutputFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(OutputFileRefusal, CheckAndWriteRefuseAlikeAndTouchNothing)
{
    support::TempDir dir("hdvx_output_file");
    std::filesystem::create_directory(dir.Path("folder"));
    const std::string path = GetParam().path(dir);
    const std::string check = launch::CheckWritable(path);
    EXPECT_NE(check.find(GetParam().reason), std::string::npos) << check;
    EXPECT_EQ(launch::WriteAtomically(path, "text"), check);
    // The one entry is the folder made above, so neither call added anything beside it.
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    EXPECT_EQ(EntriesIn(dir.Path("folder")), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OutputFileRefusal,
    testing::Values(
        Refusal{"MissingFolder", [](const support::TempDir& d) { return d.Path("none/s.json"); },
                "No such file or directory"},
        Refusal{"Folder", [](const support::TempDir& d) { return d.Path("folder"); }, "is a directory"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(OutputFile, CheckLeavesNoFileBehind)
{
    support::TempDir dir("hdvx_output_file");
    EXPECT_EQ(launch::CheckWritable(dir.Path("screen.txt")), "");
    EXPECT_EQ(EntriesIn(dir.Path()), 0u);
}

}  // namespace
