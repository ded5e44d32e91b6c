/*
 * Checks the test screen cell by cell, character and colour attribute, after the application has
 * drawn it on a simulated PC. DrawTestScreen lays out the window first; marking an item and
 * painting a progress cell then change single places of it, and the tests also look at
 * neighbouring cells that must stay as they were. The last test feeds keys to the check made
 * between two phases and follows both its result and the keys left in the queue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/diagnostics/phase_pc.h"

namespace {

using phasepc::Drive;
using phasepc::PhasePc;

std::string TextAt(const PhasePc& pc, int x, int y, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(pc.At(x + static_cast<int>(i), y).character);
    }
    return text;
}

// Compares the text as a whole, so that a failure shows the full string, then the attribute of
// each cell on its own.
void ExpectText(const PhasePc& pc, int x, int y, const char* text, uint8_t attribute)
{
    EXPECT_EQ(TextAt(pc, x, y, std::strlen(text)), text) << "at " << x << "," << y;
    for (std::size_t i = 0; i < std::strlen(text); ++i) {
        EXPECT_EQ(pc.At(x + static_cast<int>(i), y).attribute, attribute) << "at " << x + i << "," << y;
    }
}

// The second layout takes only the first two labels, as its itemCount is 2.
constexpr const char* kQuickLabels[] = {
    "Pre-SMART Check",
    "Buffer Write/Read Test",
    "Media Scan for Outer Area (LBA first 150MB)",
    "Media Scan for Inner Area (LBA last 50MB)",
    "Fundamental Seek Test (Random Seek and Random Read)",
    "Post-SMART Check",
};

TEST(TestScreen, WindowItemsStatusLineAndBar)
{
    // The rows differ between the two windows while the columns stay the same; the percentages
    // stand on the row below barRow.
    struct Layout {
        const char* title;
        uint8_t introRow;
        uint8_t itemCount;
        uint8_t firstItemRow;
        uint8_t barRow;
    };
    for (const Layout& l :
         {Layout{"QUICK TEST", 11, 6, 12, 19}, Layout{"COMPREHENSIVE TEST", 12, 2, 14, 18}}) {
        PhasePc pc(Drive(1000));
        pc.app->DrawTestScreen(0, l.title, l.introRow, kQuickLabels, l.itemCount, l.firstItemRow,
                               l.barRow);
        // Title centred on the window's top row (columns 12 to 70), yellow on green.
        const int titleColumn = 12 + (70 - 12) / 2 - static_cast<int>(std::strlen(l.title)) / 2;
        // QUICK TEST has 10 characters and starts at 12 + 29 - 5 = 36; COMPREHENSIVE TEST has 18
        // and starts at 32.
        ExpectText(pc, titleColumn, 10, l.title, 0x2E);
        ExpectText(pc, 15, l.introRow, "The following tests are being performed on the drive.", 0x20);
        for (int i = 0; i < l.itemCount; ++i) {
            ExpectText(pc, 14, l.firstItemRow + i, "[ ] ", 0x20);
            ExpectText(pc, 18, l.firstItemRow + i, kQuickLabels[i], 0x20);
        }
        ExpectText(pc, 2, 25, "F10", 0x74);
        ExpectText(pc, 6, 25, "Abort Current Test", 0x70);
        for (int x = 15; x <= 65; ++x) {
            // The bar spans 50 columns from 15 to 65, so 20% is 10 columns and the ticks fall on
            // 25, 35, 45 and 55. Both ends keep the plain bar character, although they have a
            // label too.
            const bool tick = x == 25 || x == 35 || x == 45 || x == 55;
            EXPECT_EQ(pc.At(x, l.barRow).character, tick ? 0xB3 : 0xB1) << x;
            EXPECT_EQ(pc.At(x, l.barRow).attribute, tick ? 0x2E : 0x2F) << x;
        }
        ExpectText(pc, 15, l.barRow + 1, "0%", 0x2E);
        ExpectText(pc, 25, l.barRow + 1, "20%", 0x2E);
        ExpectText(pc, 35, l.barRow + 1, "40%", 0x2E);
        ExpectText(pc, 45, l.barRow + 1, "60%", 0x2E);
        ExpectText(pc, 55, l.barRow + 1, "80%", 0x2E);
        ExpectText(pc, 65, l.barRow + 1, "100%", 0x2E);
    }
}

TEST(TestScreen, ItemMarkingAndProgressCells)
{
    PhasePc pc(Drive(1000));
    pc.app->DrawTestScreen(0, "QUICK TEST", 11, kQuickLabels, 6, 12, 19);

    // Row 14 is the first item row 12 plus index 2. Only the label is highlighted; the box stays
    // empty until the item is done.
    pc.app->MarkItemRunning(14, kQuickLabels[2]);
    ExpectText(pc, 14, 14, "[ ] ", 0x20);
    ExpectText(pc, 18, 14, kQuickLabels[2], 0xAF);

    pc.app->MarkItemDone(14, kQuickLabels[2]);
    ExpectText(pc, 14, 14, "[o] ", 0x20);
    ExpectText(pc, 18, 14, kQuickLabels[2], 0x20);
    ExpectText(pc, 14, 15, "[ ] ", 0x20);

    // Column 25 holds a tick, so this also shows that painting replaces the tick's character and
    // not just its colour.
    pc.app->PaintProgressCell(25, 19);
    EXPECT_EQ(pc.At(25, 19).character, ' ');
    EXPECT_EQ(pc.At(25, 19).attribute, 0x99);
    EXPECT_EQ(pc.PaintedCells(19, 1, 80), 1);
}

TEST(AbortBetweenPhases, EndsTheSequenceOnAConfirmedOrEarlierQuit)
{
    {
        PhasePc pc(Drive(1000));
        // With no key waiting the check returns at once instead of blocking.
        EXPECT_EQ(pc.app->AbortBetweenPhases(), 0);
        // A key other than F10 is taken from the queue and dropped, so it cannot answer a later
        // question.
        pc.console.Queue({phasepc::kLetterS, 0});
        EXPECT_EQ(pc.app->AbortBetweenPhases(), 0);
        EXPECT_EQ(pc.console.KeysLeft(), 0u);
        pc.console.Queue({phasepc::kF10, 0});
        // Esc turns the question down: the sequence goes on and m_userAbort stays 0, so F10 can be
        // pressed again later.
        pc.console.Queue({phasepc::kEsc, 0});
        EXPECT_EQ(pc.app->AbortBetweenPhases(), 0);
        EXPECT_EQ(pc.app->m_userAbort, 0);
        pc.console.Queue({phasepc::kF10, 0});
        pc.console.Queue({phasepc::kEnter, 0});
        EXPECT_EQ(pc.app->AbortBetweenPhases(), 1);
        EXPECT_EQ(pc.app->m_userAbort, 1);
    }
    {
        // A quit confirmed inside the phase is not asked again.
        PhasePc pc(Drive(1000));
        pc.app->m_userAbort = 1;
        pc.console.Queue({phasepc::kF10, 0});
        EXPECT_EQ(pc.app->AbortBetweenPhases(), 1);
        // The F10 is still queued, which shows that the earlier quit is noticed before any key is
        // read.
        EXPECT_EQ(pc.console.KeysLeft(), 1u);
    }
}

}  // namespace
