// Reading /proc/ioports: ranges, names and nesting.
#include "machines/linux/io_port_table.h"

#include <gtest/gtest.h>

namespace {

TEST(IoPortTableTest, NestingFollowsTheIndent)
{
    // A parent is the index of the enclosing entry, or -1 at the top level. The line that is no
    // range takes no index, so "PCI conf1" is entry 4.
    const auto entries = linuxpc::ParseIoPorts(
        "0000-0cf7 : PCI Bus 0000:00\n"
        "  01f0-01f7 : 0000:00:01.1\n"
        "    01f0-01f7 : ata_piix\n"
        "  03f8-03ff : serial\n"
        "not a range\n"
        "0cf8-0cff : PCI conf1\n");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].parent, -1);
    EXPECT_EQ(entries[1].parent, 0);
    EXPECT_EQ(entries[2].parent, 1);
    EXPECT_EQ(entries[2].depth, 2);
    EXPECT_EQ(entries[2].first, 0x1F0u);
    EXPECT_EQ(entries[2].last, 0x1F7u);
    EXPECT_EQ(entries[2].name, "ata_piix");
    // The serial line follows a deeper one, yet its smaller indent puts it back under entry 0.
    EXPECT_EQ(entries[3].parent, 0);
    EXPECT_EQ(entries[4].parent, -1);
    EXPECT_EQ(entries[4].name, "PCI conf1");
}

TEST(IoPortTableTest, LinesThatAreNotRangesAreSkipped)
{
    // Ports are hexadecimal, so 100000000 needs 33 bits and is refused, while ffffffff just fits.
    // An empty name after the colon is accepted.
    const auto entries = linuxpc::ParseIoPorts(
        "1f0-1f7: no blank before the colon\n"
        "1f0 : no last port\n"
        "-01f7 : no first port\n"
        "100000000-100000007 : past 32 bits\n"
        "ffff0000-ffffffff : \n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, 0xFFFF0000u);
    EXPECT_EQ(entries[0].last, 0xFFFFFFFFu);
    EXPECT_EQ(entries[0].name, "");
}

TEST(IoPortTableTest, PciAddresses)
{
    // The domain has four hex digits or more, bus and device two each, and the function is one
    // digit up to 7. Nothing may follow, not even a blank.
    EXPECT_TRUE(linuxpc::IsPciAddress("0000:00:01.1"));
    EXPECT_TRUE(linuxpc::IsPciAddress("10000:3a:1f.7"));
    EXPECT_FALSE(linuxpc::IsPciAddress("PCI Bus 0000:00"));
    EXPECT_FALSE(linuxpc::IsPciAddress("QEMU0002:00"));
    EXPECT_FALSE(linuxpc::IsPciAddress("0000:00:01.8"));
    EXPECT_FALSE(linuxpc::IsPciAddress("000:00:01.1"));
    EXPECT_FALSE(linuxpc::IsPciAddress("0000:000:01.1"));
    EXPECT_FALSE(linuxpc::IsPciAddress("0000:00:01.1 "));
}

}  // namespace
