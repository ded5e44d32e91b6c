/*
 * Checks the poll for the abort key: it returns 0 at once when no key waits, swallows other keys,
 * and on F10 asks a question whose answer gives 1 or 0. The fixture draws the test screen and
 * keeps a copy, which most tests compare with the screen after the poll. Keys from TypeAhead are
 * already waiting; those from PressKeys arrive only when the program reads.
 */
#include "app/chdvx.h"
#include "tests/ui/ui_screen.h"
#include "ui/keys.h"

namespace uitest {
namespace {

class AbortKeyTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        theApp.m_driveTable = m_drives;
        theApp.ShowDriveHeader(0);
        // Copied last, once the header is drawn, so that it holds the screen the poll has to bring
        // back.
        m_testScreen = console.screen;
    }
    void TearDown() override
    {
        // theApp outlives the fixture, so its pointer into m_drives is cleared before the array
        // goes away.
        theApp.m_driveTable = nullptr;
        UiTest::TearDown();
    }

    DriveRecord m_drives[4] = {};
    Screen m_testScreen{};
};

TEST_F(AbortKeyTest, NoKeyWaitingReturnsAtOnce)
{
    // F10 is there for a blocking read but is not waiting, so a poll that wrongly read a key would
    // record a screen and fail below.
    PressKeys({keys::kWordF10});
    EXPECT_EQ(theApp.PollAbortKey(), 0);
    EXPECT_TRUE(console.screensAtRead.empty());
    EXPECT_EQ(console.screen, m_testScreen);
}

TEST_F(AbortKeyTest, OtherKeysAreSwallowed)
{
    // 0x4400 | 'D' shares its high byte with F10 but has a character in the low byte, so it must
    // not count as F10.
    for (uint16_t key :
         {keys::kWordEsc, keys::kWordEnter, uint16_t{0x4400 | 'D'}, uint16_t{0x1E61}, keys::kWordF1}) {
        SCOPED_TRACE(key);
        TypeAhead({key});
        EXPECT_EQ(theApp.PollAbortKey(), 0);
        EXPECT_TRUE(console.typedAhead.empty());
        EXPECT_EQ(console.screen, m_testScreen);
    }
}

TEST_F(AbortKeyTest, F10ThenNoOrEscLeavesTheTestScreenAsItWas)
{
    // Three ways to decline: move to the other button with Right or Tab and press Enter, or press
    // Esc.
    for (auto answer : {std::initializer_list<uint16_t>{keys::kWordRight, keys::kWordEnter},
                        std::initializer_list<uint16_t>{keys::kWordEsc},
                        std::initializer_list<uint16_t>{keys::kWordTab, keys::kWordEnter}}) {
        TypeAhead({keys::kWordF10});
        console.keys.assign(answer.begin(), answer.end());
        EXPECT_EQ(theApp.PollAbortKey(), 0);
        EXPECT_EQ(console.screen, m_testScreen);
        // Memory taken while the question was up must have been given back.
        EXPECT_EQ(machine.LiveBlocks(), 0u);
    }
}

TEST_F(AbortKeyTest, F10ThenYesAbortsAfterShowingTheQuestion)
{
    TypeAhead({keys::kWordF10});
    PressKeys({keys::kWordEnter});
    EXPECT_EQ(theApp.PollAbortKey(), 1);
    EXPECT_EQ(console.screen, m_testScreen);
    // The screen as it stood at the last key read, with the question still up; console.screen has
    // been restored by now.
    const Screen& asked = console.screensAtRead.back();
    EXPECT_EQ(TextOf(asked, 26, 12, 30), "Are you sure you want to quit?");
    EXPECT_EQ(AttrOf(asked, 26, 12), 0x71);
    EXPECT_EQ(TextOf(asked, 2, 25, 5), "ENTER");
    EXPECT_EQ(AttrOf(asked, 2, 25), 0x74);
    EXPECT_EQ(TextOf(asked, 8, 25, 3), "Yes");
    EXPECT_EQ(AttrOf(asked, 8, 25), 0x70);
    EXPECT_EQ(TextOf(asked, 15, 25, 3), "ESC");
    EXPECT_EQ(TextOf(asked, 19, 25, 2), "No");
    EXPECT_EQ(CharOf(asked, 24, 10), 0xC9);
    EXPECT_EQ(AttrOf(asked, 24, 10), 0x7E);
}

TEST_F(AbortKeyTest, WithoutMemoryTheQuestionIsStillAsked)
{
    sim::MachineDescription noHeap = support::LegacyMachine(std::nullopt);
    // Makes the first allocation fail. The count of 1 below shows that the poll did try to
    // allocate and did not try again.
    noHeap.failAllocation = 1;
    sim::SimMachine machineWithoutMemory(noHeap);
    platform::Install(&machineWithoutMemory, &console);
    TypeAhead({keys::kWordF10});
    PressKeys({keys::kWordEnter});
    EXPECT_EQ(theApp.PollAbortKey(), 1);
    EXPECT_EQ(machineWithoutMemory.AllocationCount(), 1u);
    EXPECT_EQ(TextOf(console.screensAtRead.back(), 26, 12, 30), "Are you sure you want to quit?");
    // The local machine dies with this test, so the fixture's machine goes back in before TearDown
    // runs.
    platform::Install(&machine, &console);
}

}  // namespace
}  // namespace uitest
