// The shelf part of a launcher's command line.
#include "shelf/shelf_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shelf/child_link.h"

namespace {

using shelf::ShelfParse;

// Puts the program name in front, as in a real argv, so the cases list only what follows it. The
// list dies on return, so the parse must own the strings it hands back.
ShelfParse Parse(std::vector<std::string> words, bool allowAll = true)
{
    words.insert(words.begin(), "hdvx-sat");
    const shelf::ArgumentList list(std::move(words));
    return shelf::ParseShelfCommand(list.Count(), list.Values(), allowAll);
}

TEST(ShelfCommand, ItemsOptionsAndTheHdvxPart)
{
    // --each collects words up to the next option, here two drives. An option the shelf does not
    // know goes to launcherOptions even when it stands before --each, and --jobs is given in its
    // joined form with an equals sign.
    const ShelfParse parse = Parse({"--report", "all.json", "--allow-writes-to-mounted-disk", "--each",
                                    "/dev/sda", "/dev/disk/by-id/ata-X", "--jobs=2", "--", "S", "C"});
    ASSERT_EQ(parse.error, "");
    ASSERT_TRUE(parse.command);
    EXPECT_EQ(parse.command->items, (std::vector<std::string>{"/dev/sda", "/dev/disk/by-id/ata-X"}));
    EXPECT_EQ(parse.command->reportFile, "all.json");
    EXPECT_EQ(parse.command->jobs, 2u);
    EXPECT_EQ(parse.command->launcherOptions,
              (std::vector<std::string>{"--allow-writes-to-mounted-disk"}));
    EXPECT_EQ(parse.command->hdvxArguments, (std::vector<std::string>{"S", "C"}));
    EXPECT_TRUE(shelf::AsksComprehensive(parse.command->hdvxArguments));
}

TEST(ShelfCommand, NoShelfRunLeavesEveryOptionToTheLauncher)
{
    // The --each after "--" belongs to HDVX and asks for no shelf run. Without one, --report is
    // not the shelf's to take, so it causes no error here.
    const ShelfParse parse = Parse({"/dev/sda", "--report", "one.json", "--", "--each"});
    EXPECT_EQ(parse.error, "");
    EXPECT_FALSE(parse.command);
    // --all belongs to a launcher that can find its drives.
    EXPECT_FALSE(Parse({"--all"}, false).command);
    EXPECT_TRUE(Parse({"--all"}).command->all);
}

TEST(ShelfCommand, MistakesNameTheOption)
{
    // The mistakes are an --each without a drive, a repeated option, --each together with --all, a
    // job count of zero or of no number, and options that lack their value.
    const std::vector<std::vector<std::string>> bad = {
        {"--each"},
        {"--each", "a", "--each", "b"},
        {"--each", "a", "--all"},
        {"--each", "a", "--jobs", "0"},
        {"--each", "a", "--jobs", "two"},
        {"--each", "a", "--jobs"},
        {"--each", "a", "--report"},
        {"--each", "a", "--report", "x", "--report", "y"},
    };
    for (const std::vector<std::string>& words : bad) {
        const ShelfParse parse = Parse(words);
        EXPECT_FALSE(parse.command) << words.back();
        // Only the two dashes are looked for, so the error has to mention an option but its
        // wording may change.
        EXPECT_NE(parse.error.find("--"), std::string::npos) << parse.error;
    }
}

TEST(ShelfCommand, OnlyTheAutomaticModeRunsOnAShelf)
{
    // The loop copies each list because AutomaticModeError needs one it can change: it fills an
    // empty list with S, as the check on none shows. Lower-case letters pass too.
    for (std::vector<std::string> good : {std::vector<std::string>{"S"}, {"s", "q"}, {"S", "C"}}) {
        EXPECT_EQ(shelf::AutomaticModeError(good), "") << good[0];
    }
    std::vector<std::string> none;
    EXPECT_EQ(shelf::AutomaticModeError(none), "");
    EXPECT_EQ(none, std::vector<std::string>{"S"});
    // Refused are a Q without S, an unknown letter, two letters in one word and a third word.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"Q"}, {"S", "X"}, {"SC"}, {"S", "C", "C"}}) {
        EXPECT_NE(shelf::AutomaticModeError(bad), "") << bad[0];
    }
    EXPECT_FALSE(shelf::AsksComprehensive({"S", "Q"}));
}

}  // namespace
