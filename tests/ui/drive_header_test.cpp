/*
 * Checks the header screen that theApp draws for a drive, using a drive table owned by the test. A
 * test fills a record, points theApp at the table, calls ShowDriveHeader with an index and reads
 * the live screen, as no key is involved.
 */
#include <cstring>
#include <string>

#include "app/chdvx.h"
#include "tests/ui/ui_screen.h"

namespace uitest {
namespace {

class DriveHeaderTest : public UiTest {
protected:
    // theApp outlives the fixture while m_drives does not, so the pointer is reset before the
    // table goes away.
    void TearDown() override
    {
        theApp.m_driveTable = nullptr;
        UiTest::TearDown();
    }
    DriveRecord m_drives[8] = {};
};

TEST_F(DriveHeaderTest, ShowsTheIdentityOfTheDriveFromItsTableEntry)
{
    DriveRecord& d = m_drives[5];
    std::strcpy(d.model, "KORVANE KV-8000 ABCDEFGHIJKLMNOPQRSTUVWX");
    ASSERT_EQ(std::strlen(d.model), 40u);
    std::strcpy(d.serial, "            8K2T05XQ");
    std::strcpy(d.firmware, "K1.02A  ");
    theApp.m_driveTable = m_drives;
    theApp.ShowDriveHeader(5);

    EXPECT_EQ(Text(12, 7, 16), "Drive No.    : 5");
    EXPECT_EQ(Attr(12, 7), 0x78);
    EXPECT_EQ(Attr(26, 7), 0x78);
    EXPECT_EQ(Attr(27, 7), 0x71);
    // The label takes 15 columns, so the value starts at 55. Of the 40 model characters the first
    // 20 appear, followed by a blank.
    EXPECT_EQ(Text(40, 7, 36), "Model Number : KORVANE KV-8000 ABCD ");
    EXPECT_EQ(Attr(54, 7), 0x78);
    EXPECT_EQ(Attr(55, 7), 0x71);
    EXPECT_EQ(Char(75, 7), ' ');
    // The serial has 12 leading blanks, of which 4 remain: 12 characters fill columns 27 to 38,
    // ahead of the next field at 40.
    EXPECT_EQ(Text(12, 8, 27), "Serial Number:     8K2T05XQ");
    EXPECT_EQ(Attr(27, 8), 0x71);
    EXPECT_EQ(Text(40, 8, 23), "Firmware Rev.: K1.02A  ");
    EXPECT_EQ(Attr(55, 8), 0x71);
}

TEST_F(DriveHeaderTest, DrawsDesktopStatusLineAndTestBox)
{
    theApp.m_driveTable = m_drives;
    theApp.ShowDriveHeader(0);
    // Test box columns 5..76, rows 6..22, single dark grey frame on grey, shadow.
    EXPECT_EQ(Char(5, 6), 0xDA);
    EXPECT_EQ(Attr(5, 6), 0x78);
    EXPECT_EQ(Char(76, 22), 0xD9);
    // The shadow is two columns wide and one row deep, offset from the box's corner at (76, 22).
    EXPECT_EQ(Attr(77, 7), 0x07);
    EXPECT_EQ(Attr(78, 23), 0x07);
    EXPECT_EQ(Char(4, 10), 0xB1);
    EXPECT_EQ(Attr(4, 10), 0x79);
    EXPECT_EQ(Char(5, 24), 0xB1);
    EXPECT_EQ(Char(1, 25), ' ');
    EXPECT_EQ(Attr(80, 25), 0x70);
    EXPECT_EQ(Text(12, 7, 16), "Drive No.    : 0");
}

}  // namespace
}  // namespace uitest
