// Controller discovery against the fake PCI bus: configuration reads, the
// class order, the port modes and ports, and the channels never probed.
#include <gtest/gtest.h>

#include <vector>

#include "ata/cata.h"
#include "ata/controller_scan.h"
#include "ata/pci_config.h"
#include "fake_machine.h"

using fake::Access;
using fake::Op;
using fake::Out32;

namespace {

// Mass storage (01), IDE (01), programming interface 0x80: bus mastering, with both channels at
// the legacy ports.
constexpr uint32_t kLegacyIde = 0x010180;

// busDevFn holds the bus in its high byte and device * 8 + function in its low byte: 0x0108 is bus
// 1, device 1, function 0. BARs not given stay 0, and those past the fourth are dropped.
fake::PciDevice Device(uint16_t busDevFn, uint32_t classCode, uint16_t vendor,
                       std::vector<uint32_t> bars = {})
{
    fake::PciDevice d;
    d.busDevFn = busDevFn;
    d.classCode = classCode;
    d.vendor = vendor;
    for (size_t i = 0; i < bars.size() && i < 4; ++i) d.bars[i] = bars[i];
    return d;
}

class ControllerScan : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so ata is built before the fake machine is
    // installed; only calls made from a test body reach the fake.
    ControllerScan() { platform::Install(&machine, &console); }

    // Picks the find-class calls out of the log, so that their order can be checked apart from the
    // configuration reads between them.
    std::vector<Access> Finds() const
    {
        std::vector<Access> finds;
        for (const Access& a : machine.log) {
            if (a.op == Op::Find) finds.push_back(a);
        }
        return finds;
    }

    fake::Machine machine;
    fake::Console console{machine};
    CAta ata;
};

TEST_F(ControllerScan, ConfigReadsUseMechanismOneAndRefuseBadRegisters)
{
    struct Case {
        int width;
        uint8_t reg;
        uint8_t status;
        Access read;  // port read when the register is good
        uint32_t value;
    };
    // In the BAR 0x1234C001 all four bytes differ, so a read at the wrong offset gives a wrong
    // value.
    machine.AddPci(Device(0x0108, 0x01018A, 0x8086, {0x1234C001}));
    // The address port gets the register rounded down to 4, and the data port is 0xCFC plus the
    // remainder: a word at 0x12 is read from 0xCFE. A word may start at an odd register, as 0x11
    // does, unless it crosses into the next dword (0x13). A dword must start on a multiple of 4.
    const Case cases[] = {
        {1, 0x0B, 0x00, fake::In8(0xCFF), 0x01},
        {1, 0x0A, 0x00, fake::In8(0xCFE), 0x01},
        {1, 0x09, 0x00, fake::In8(0xCFD), 0x8A},
        {2, 0x00, 0x00, fake::In16(0xCFC), 0x8086},
        {2, 0x12, 0x00, fake::In16(0xCFE), 0x1234},
        {2, 0x13, 0x87, {}, 0},
        {2, 0x11, 0x00, fake::In16(0xCFD), 0x34C0},
        {4, 0x10, 0x00, fake::In32(0xCFC), 0x1234C001},
        {4, 0x12, 0x87, {}, 0},
        {4, 0x13, 0x87, {}, 0},
    };
    for (const Case& c : cases) {
        machine.log.clear();
        uint32_t value = 0;
        uint8_t status = 0;
        if (c.width == 1) {
            uint8_t v = 0;
            status = PciReadConfigByte(0x0108, c.reg, v);
            value = v;
        } else if (c.width == 2) {
            uint16_t v = 0;
            status = PciReadConfigWord(0x0108, c.reg, v);
            value = v;
        } else {
            status = PciReadConfigDword(0x0108, c.reg, value);
        }
        EXPECT_EQ(status, c.status) << c.width << " @" << int(c.reg);
        // A refused register must be caught before the address is written; the value is left
        // unchecked.
        if (c.status == 0x87) {
            EXPECT_TRUE(machine.log.empty()) << "no port touched";
            continue;
        }
        // 0x80010800 is the enable bit with 0x0108 shifted up by 8; the register fills the low
        // byte.
        const std::vector<Access> expected = {Out32(0xCF8, 0x80010800u | (c.reg & 0xFC)), c.read};
        EXPECT_EQ(machine.log, expected) << c.width << " @" << int(c.reg);
        EXPECT_EQ(value, c.value) << c.width << " @" << int(c.reg);
    }
}

TEST_F(ControllerScan, FindClassReportsTheStatusAndBusDevFn)
{
    machine.AddPci(Device(0x0210, kLegacyIde, 0x1106));
    // A marker value: a hit must overwrite it and a miss must leave it as it was.
    uint16_t busDevFn = 0xBEEF;
    EXPECT_EQ(PciFindClass(kLegacyIde, 0, busDevFn), 0x00);
    EXPECT_EQ(busDevFn, 0x0210);
    busDevFn = 0xBEEF;
    EXPECT_NE(PciFindClass(kLegacyIde, 1, busDevFn), 0x00);
    EXPECT_EQ(busDevFn, 0xBEEF);
}

TEST_F(ControllerScan, ControllersAreListedClassByClass)
{
    // Added out of class order on purpose, so that the expected order can only come from the scan.
    machine.AddPci(Device(0x0030, 0x010400, 0x1000, {0xD001, 0xD005, 0xD009, 0xD00D}));
    machine.AddPci(Device(0x0020, 0x010601, 0x8086, {0xE001, 0xE005, 0xE009, 0xE00D}));
    machine.AddPci(Device(0x0008, kLegacyIde, 0x8086));
    machine.AddPci(Device(0x0040, 0x018000, 0x105A, {0xF001, 0xF005, 0xF009, 0xF00D}));
    machine.AddPci(Device(0x0010, kLegacyIde, 0x1106));

    EXPECT_EQ(ScanPciControllers(), 5);
    // Each class is asked for with index 0, 1, 2 and so on until the first miss. 0x010180 has two
    // devices and takes three calls, while an absent class takes one. That makes 13 calls for 5
    // devices and 8 classes.
    const std::vector<Access> expected = {
        {Op::Find, 0, 0x010100}, {Op::Find, 0, 0x010180}, {Op::Find, 1, 0x010180},
        {Op::Find, 2, 0x010180}, {Op::Find, 0, 0x01018A}, {Op::Find, 0, 0x01018F},
        {Op::Find, 0, 0x010601}, {Op::Find, 1, 0x010601}, {Op::Find, 0, 0x010400},
        {Op::Find, 1, 0x010400}, {Op::Find, 0, 0x018001}, {Op::Find, 0, 0x018000},
        {Op::Find, 1, 0x018000}};
    EXPECT_EQ(Finds(), expected);
    // The class decides first. Within a class, devices keep the order in which the find call
    // returns them.
    const uint16_t order[] = {0x0008, 0x0010, 0x0020, 0x0030, 0x0040};
    const uint8_t modes[] = {0x00, 0x00, 0xF0, 0x00, 0x80};
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(g_controllers[i].busDevFn, order[i]) << i;
        EXPECT_EQ(g_controllers[i].portMode, modes[i]) << i;
    }
    // The entry after the last controller must be empty.
    EXPECT_EQ(g_controllers[5].busDevFn, 0);
}

TEST_F(ControllerScan, NoControllerLeavesEveryChannelWithoutPorts)
{
    // Filled beforehand so that the zeros checked below prove that the scan itself clears the
    // table.
    for (uint16_t& port : ata.m_cmdBase) port = 0x1F0;
    EXPECT_EQ(ata.ScanControllers(), 0);
    // One miss for each of the eight classes.
    EXPECT_EQ(Finds().size(), 8u);
    for (size_t ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(ata.m_cmdBase[ch], 0) << ch;
        EXPECT_EQ(ata.m_ctlBase[ch], 0) << ch;
    }
}

TEST_F(ControllerScan, ClassificationFollowsVendorClassAndInterface)
{
    struct Case {
        uint16_t vendor;
        uint32_t classCode;
        uint8_t portMode;
    };
    // Mode 0xFF needs vendor 0x8086, IDE and an interface ending in F; 0x1106 with the same class
    // gets 0. Subclass 06 gives 0xF0 for interfaces 01 and 04 only. Subclass 80 gives 0x80 for
    // vendor 0x105A only, and not under base class 02.
    const Case cases[] = {
        {0x8086, 0x01018F, 0xFF}, {0x8086, 0x01018A, 0x00}, {0x8086, 0x01010F, 0xFF},
        {0x8086, 0x010180, 0x00}, {0x1106, 0x01018F, 0x00}, {0x8086, 0x010601, 0xF0},
        {0x8086, 0x010604, 0xF0}, {0x8086, 0x010600, 0x00}, {0x8086, 0x010602, 0x00},
        {0x105A, 0x018000, 0x80}, {0x105A, 0x018001, 0x80}, {0x8086, 0x018000, 0x00},
        {0x1000, 0x010400, 0x00}, {0x105A, 0x028000, 0x00},
    };
    for (const Case& c : cases) {
        // A new machine per case holds one device and an empty log.
        fake::Machine local;
        platform::Install(&local, &console);
        local.AddPci(Device(0x0100, c.classCode, c.vendor));
        // 0x5A is none of the modes, so a result of 0 must have been written.
        ControllerEntry entry{0x0100, 0x5A};
        ClassifyController(entry);
        EXPECT_EQ(entry.portMode, c.portMode) << std::hex << c.vendor << " " << c.classCode;
        // Vendor, interface, subclass and base class are read in this order in every case, even
        // when the vendor alone would settle the result.
        const std::vector<Access> expected = {
            Out32(0xCF8, 0x80010000), fake::In16(0xCFC), Out32(0xCF8, 0x80010008), fake::In8(0xCFD),
            Out32(0xCF8, 0x80010008), fake::In8(0xCFE),  Out32(0xCF8, 0x80010008), fake::In8(0xCFF)};
        EXPECT_EQ(local.log, expected);
    }
    // The last local machine is gone by now, so the fixture's own must be installed again before
    // anything else uses the platform.
    platform::Install(&machine, &console);
}

TEST_F(ControllerScan, PortsComeFromTheBarsOrTheLegacyAddresses)
{
    // All four have BARs, but only the 0x8086 device with interface 0x8F uses them; the others get
    // the legacy ports. That device is third in class order, so it holds channels 4 and 5.
    machine.AddPci(Device(0x0008, kLegacyIde, 0x8086, {0xC001, 0xC405, 0xC009, 0xC40D}));
    machine.AddPci(Device(0x0010, 0x01018A, 0x8086, {0xC001, 0xC405, 0xC009, 0xC40D}));
    machine.AddPci(Device(0x0018, 0x01018F, 0x8086, {0x1234C001, 0xC405, 0xC009, 0xC40D}));
    machine.AddPci(Device(0x0020, 0x01018F, 0x1106, {0xB001, 0xB405, 0xB009, 0xB40D}));
    ASSERT_EQ(ata.ScanControllers(), 4);
    const uint16_t cmd[] = {0x1F0, 0x170, 0x1F0, 0x170, 0xC000, 0xC008, 0x1F0, 0x170};
    // The command base is the BAR without its low flag bits, cut to 16 bits: 0x1234C001 gives
    // 0xC000. The control port lies 2 above its own base: 0xC405 gives 0xC404 + 2 = 0xC406.
    const uint16_t ctl[] = {0x3F6, 0x376, 0x3F6, 0x376, 0xC406, 0xC40E, 0x3F6, 0x376};
    for (size_t ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(ata.m_cmdBase[ch], cmd[ch]) << ch;
        EXPECT_EQ(ata.m_ctlBase[ch], ctl[ch]) << ch;
    }
    // These take a controller's index in the scan order, not a channel number.
    EXPECT_EQ(PrimaryCommandBase(2), 0xC000);
    EXPECT_EQ(PrimaryControlPort(2), 0xC406);
    EXPECT_EQ(SecondaryCommandBase(2), 0xC008);
    EXPECT_EQ(SecondaryControlPort(2), 0xC40E);
}

TEST_F(ControllerScan, SixteenControllersAreRecordedAndFourGetChannels)
{
    // One device more than the table holds; a step of 8 is the next device number with function 0.
    for (uint16_t i = 0; i < 17; ++i) machine.AddPci(Device(0x0100 + 8 * i, kLegacyIde, 0x1106));
    EXPECT_EQ(ScanPciControllers(), 16);
    // The scan stops once the table is full, so there is no closing miss and the 17th device is
    // never asked for.
    EXPECT_EQ(Finds().size(), 17u) << "one miss of 0x010100, then 16 hits";
    EXPECT_EQ(g_controllers[15].busDevFn, 0x0100 + 8 * 15);

    machine.log.clear();
    // CAta takes the first four controllers only, which makes 8 channels and 16 positions.
    EXPECT_EQ(ata.ScanControllers(), 4);
    for (uint8_t position = 0; position < 4 * 4; ++position) {
        ata.SelectDrive(position);
        // Of each controller's four positions the first two are on the primary channel and the
        // last two on the secondary.
        EXPECT_EQ(ata.m_dataPort, position % 4 < 2 ? 0x1F0 : 0x170) << int(position);
    }
}

// Ports 0x00-0x0F belong to the DMA controller: a channel whose BAR read 0
// is never touched, and its positions fail as not ready without any I/O.
TEST_F(ControllerScan, ZeroBarChannelIsNeverProbed)
{
    // Between them the two devices cover a channel with both BARs 0, one with only the command BAR
    // and one with only the control BAR.
    machine.AddPci(Device(0x0008, 0x018000, 0x105A, {0, 0, 0xB009, 0}));
    machine.AddPci(Device(0x0010, 0x018000, 0x105A, {0xC001, 0, 0, 0xC40D}));
    ASSERT_EQ(ata.ScanControllers(), 2);
    EXPECT_EQ(ata.m_cmdBase[0], 0);
    // A control BAR of 0 still gives port 2, so a test of the control port against 0 would not
    // find the missing BAR.
    EXPECT_EQ(ata.m_ctlBase[0], 2);
    EXPECT_EQ(ata.m_cmdBase[1], 0xB008);
    EXPECT_EQ(ata.m_ctlBase[1], 2);
    EXPECT_EQ(ata.m_cmdBase[2], 0xC000);
    EXPECT_EQ(ata.m_ctlBase[2], 2);
    EXPECT_EQ(ata.m_cmdBase[3], 0);
    EXPECT_EQ(ata.m_ctlBase[3], 0xC40E);

    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    // All eight positions must fail, as each of the four channels lacks at least one BAR.
    for (uint8_t position = 0; position < 8; ++position) {
        machine.log.clear();
        ata.SelectDrive(position);
        ata.SoftReset();
        EXPECT_EQ(ata.WaitReady(), 0);
        EXPECT_EQ(ata.WaitNotBusy(), 0);
        ata.ReadBackRegs();
        ata.SetRegs28(0, 1, 1, 0, 0, 0xA0, 0xEC);
        EXPECT_EQ(ata.Exec28(ata.m_cmdRegs, kProtocolPioIn), 0);
        EXPECT_EQ(ata.m_errorClass, kErrorDeviceNotReady);
        EXPECT_STREQ(ata.m_errorText, "Device Not Ready");
        // The log records delays as well, so SoftReset must not even wait on such a channel.
        EXPECT_TRUE(machine.log.empty()) << "position " << int(position);
    }
}

TEST_F(ControllerScan, PositionsBeyondTheTableAreNeverProbed)
{
    // Eight channels of two drives give positions 0 to 15, so 16 is the first one past the table.
    ata.SelectDrive(16);
    ata.SoftReset();
    ata.SetRegs28(0, 1, 1, 0, 0, 0xA0, 0xEC);
    EXPECT_EQ(ata.Exec28(ata.m_cmdRegs, kProtocolNonData), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceNotReady);
    EXPECT_TRUE(machine.log.empty());
}

}  // namespace
