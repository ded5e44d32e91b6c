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

TEST(ComputeDriveMap, FourLegacyPositionsOrEveryStateUnknown)
{
    const DriveMapCase cases[] = {
        {"one controller on the legacy ports", 1, 0x1F0, 0x170, 0xA100},
        {"two controllers", 2, 0x1F0, 0x170, 0xFFFF},
        {"one controller on its own ports", 1, 0xD000, 0xD008, 0xFFFF},
        {"legacy primary, other secondary", 1, 0x1F0, 0xD008, 0xFFFF},
    };
    for (const DriveMapCase& c : cases) {
        DriveRecord table[8];
        FillTable(table);
        CHdvx app;
        app.m_driveTable = table;
        app.m_controllerCount = c.controllers;
        app.m_cmdBase[0] = c.primaryBase;
        app.m_cmdBase[1] = c.secondaryBase;
        app.ComputeDriveMap();
        EXPECT_EQ(app.m_driveMap, c.expected) << c.what;
    }
}

TEST(ComputeDriveMap, PresentDriveIsTenOnlyWhenTested)
{
    DriveRecord table[4];
    table[0].kind = 1;
    table[0].tested = 1;
    table[1].kind = 0;
    table[2].kind = 2;
    table[2].tested = 1;
    table[3].kind = 0;
    table[3].tested = 1;
    CHdvx app;
    app.m_driveTable = table;
    app.m_controllerCount = 1;
    app.m_cmdBase[0] = 0x1F0;
    app.m_cmdBase[1] = 0x170;
    app.ComputeDriveMap();
    EXPECT_EQ(app.m_driveMap, 0xA10A);
}

}  // namespace
