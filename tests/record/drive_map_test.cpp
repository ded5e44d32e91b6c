/*
 * Runs CHdvx::ComputeDriveMap on small drive tables and checks the 16-bit map it leaves in
 * m_driveMap, four bits per position with position 0 at the top. The DriveMap helper makes a new
 * application object for each call and gives it the table, controller count and command bases
 * before it computes. Without a table, or with any layout but one controller on 0x1F0 and 0x170,
 * the cases expect 0xFFFF.
 */
#include <gtest/gtest.h>

#include "app/chdvx.h"

namespace {

struct DriveMapCase {
    const char* what;
    uint16_t controllers;
    uint16_t primaryBase;
    uint16_t secondaryBase;
    uint16_t expected;
};

// Positions 0 to 3: supported and tested, other supplier untested, no drive,
// unsupported KORVANE model; positions 4 to 7 (second controller) all tested.
void FillTable(DriveRecord (&table)[8])
{
    table[0].kind = 0;
    table[0].tested = 1;
    table[1].kind = 1;
    table[2].kind = 2;
    table[3].kind = 3;
    table[3].tested = 1;
    for (int p = 4; p < 8; ++p) {
        table[p].kind = 0;
        table[p].tested = 1;
    }
}

uint16_t DriveMap(DriveRecord* table, uint16_t controllers, uint16_t primaryBase, uint16_t secondaryBase)
{
    CHdvx app;
    app.m_driveTable = table;
    app.m_controllerCount = controllers;
    app.m_cmdBase[0] = primaryBase;
    app.m_cmdBase[1] = secondaryBase;
    app.ComputeDriveMap();
    return app.m_driveMap;
}

TEST(ComputeDriveMap, FourLegacyPositionsOrEveryStateUnknown)
{
    // The four positions give 10, 1, 0 and 0, hence 0xA100; position 3 is 0 although marked
    // tested.
    const DriveMapCase cases[] = {
        {"one controller on the legacy ports", 1, 0x1F0, 0x170, 0xA100},
        {"two controllers", 2, 0x1F0, 0x170, 0xFFFF},
        {"one controller on its own ports", 1, 0xD000, 0xD008, 0xFFFF},
        {"legacy primary, other secondary", 1, 0x1F0, 0xD008, 0xFFFF},
    };
    for (const DriveMapCase& c : cases) {
        DriveRecord table[8];
        FillTable(table);
        EXPECT_EQ(DriveMap(table, c.controllers, c.primaryBase, c.secondaryBase), c.expected) << c.what;
    }
}

TEST(ComputeDriveMap, WithoutADriveTableEveryStateIsUnknown)
{
    EXPECT_EQ(DriveMap(nullptr, 1, 0x1F0, 0x170), 0xFFFF);
}

TEST(ComputeDriveMap, PresentDriveIsTenOnlyWhenTested)
{
    // Kinds 0 and 1 count alike, and a tested flag without a drive counts for nothing: 10, 1, 0
    // and 10 make 0xA10A.
    DriveRecord table[4];
    table[0].kind = 1;
    table[0].tested = 1;
    table[1].kind = 0;
    table[2].kind = 2;
    table[2].tested = 1;
    table[3].kind = 0;
    table[3].tested = 1;
    EXPECT_EQ(DriveMap(table, 1, 0x1F0, 0x170), 0xA10A);
}

}  // namespace
