/*
 * Checks the simulated PCI bus and the port decoding behind it. A JSON description builds a
 * machine with storage controllers; the tests then either select a configuration register through
 * the address port and read it at the data port, or access the channels at the ports their
 * controller decodes. A drive is busy after power-on, so channel tests first poll until that ends.
 * Overlapping ports, empty channels and unmapped ports are covered, as is the virtual time an
 * access costs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ata/ata_regs.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/pci_bus.h"
#include "machines/sim/sim_machine.h"

namespace {

// Bit 31 of the configuration address; without it the data port does not reach a function.
constexpr uint32_t kConfigEnable = 0x80000000;

sim::MachineDescription Describe(const std::string& json)
{
    sim::DescriptionParse parse = sim::ParseMachineDescription(json);
    EXPECT_EQ(parse.error, "");
    return parse.machine;
}

// The address register selects a whole dword: bits 16 to 23 hold the bus, 8 to 15 device and
// function, 2 to 7 the register. The low two bits of reg are dropped, so the caller picks the byte
// by adding 0 to 3 to the data port. For kPiix and register 0 the value written is 0x80003900.
void SelectConfig(sim::SimMachine& machine, uint16_t busDevFn, uint8_t reg)
{
    machine.OutDword(sim::kPciConfigAddress, kConfigEnable | uint32_t{busDevFn} << 8 | (reg & 0xFC));
}

// busDevFn of bus 0, device 7, function 1 and of bus 2, device 3, function 0.
constexpr uint16_t kPiix = 0x0039;
// The bus is the high byte, and the low byte is device * 8 + function: 7 * 8 + 1 gives 0x39, and 3
// * 8 gives 0x18.
constexpr uint16_t kSata = 0x0218;

// Bit 0 of a base address register marks it as I/O space and is not part of the address, so 0xC001
// stands for port 0xC000.
const char* const kTwoControllers = R"({"controllers": [
    {"kind": "legacy-ide", "device": 7, "function": 1, "deviceId": "0x7111", "revision": 1},
    {"kind": "intel-sata", "bus": 2, "device": 3, "bars": ["0xC001", "0xC011", "0xC021", "0xC031"]}]})";

TEST(SimMachinePci, ConfigurationReadsOfEveryWidth)
{
    sim::SimMachine machine(Describe(kTwoControllers));
    SelectConfig(machine, kPiix, 0x00);
    // The vendor ID is the low word and the device ID the high word, so the narrower reads that
    // follow must return the matching parts of this value, little-endian.
    EXPECT_EQ(machine.InDword(sim::kPciConfigData), 0x71118086u);
    EXPECT_EQ(machine.InWord(sim::kPciConfigData), 0x8086);
    EXPECT_EQ(machine.InWord(sim::kPciConfigData + 2), 0x7111);
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 1), 0x80);
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 3), 0x71);
    // The address port reads back what was last written to it.
    EXPECT_EQ(machine.InDword(sim::kPciConfigAddress), kConfigEnable | kPiix << 8);

    // Register 0x09 is rounded down to the dword at 0x08, so data port + 1 is register 0x09
    // itself.
    SelectConfig(machine, kPiix, 0x09);
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 0), 0x01) << "revision";
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 1), 0x80) << "programming interface, register 0x09";
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 2), 0x01) << "subclass, register 0x0A";
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 3), 0x01) << "base class, register 0x0B";

    SelectConfig(machine, kSata, 0x08);
    // Shifting out the revision byte leaves base class 01, subclass 06 and programming interface
    // 01.
    EXPECT_EQ(machine.InDword(sim::kPciConfigData) >> 8, 0x010601u);
    const uint8_t bars[] = {0x10, 0x14, 0x18, 0x1C};
    const uint32_t expected[] = {0xC001, 0xC011, 0xC021, 0xC031};
    for (int i = 0; i < 4; ++i) {
        SelectConfig(machine, kSata, bars[i]);
        EXPECT_EQ(machine.InDword(sim::kPciConfigData), expected[i]) << "BAR" << i;
    }
}

TEST(SimMachinePci, NoFunctionOrNoEnableBitReadsAllOnes)
{
    sim::SimMachine machine(Describe(kTwoControllers));
    // Bus 1, device 0, where the description places no function.
    SelectConfig(machine, 0x0100, 0x00);
    EXPECT_EQ(machine.InDword(sim::kPciConfigData), 0xFFFFFFFFu);
    // The function exists, but the enable bit is missing, so its registers must stay out of reach.
    machine.OutDword(sim::kPciConfigAddress, uint32_t{kPiix} << 8);
    EXPECT_EQ(machine.InDword(sim::kPciConfigData), 0xFFFFFFFFu);
    EXPECT_EQ(machine.InByte(sim::kPciConfigData + 2), 0xFF);
}

TEST(SimMachinePci, FindClassInBusDeviceFunctionOrderThenNotFound)
{
    // Listed out of bus order on purpose: the search has to return device 9 function 0 (0x0048),
    // then function 1 (0x0049), then bus 1 device 2 (0x0110), whatever the order in the
    // description.
    sim::SimMachine machine(Describe(R"({"controllers": [
        {"kind": "legacy-ide", "bus": 1, "device": 2},
        {"kind": "legacy-ide", "bus": 0, "device": 9, "function": 1},
        {"kind": "intel-native-ide", "bus": 0, "device": 4},
        {"kind": "legacy-ide", "bus": 0, "device": 9, "function": 0}]})"));
    // The index counts matches of the class alone, so the fourth request for 0x010180 finds
    // nothing. All 24 bits of the class code must match: 0x01018A is not found although it differs
    // only in its programming interface. Status 0x86 is the PCI BIOS answer for a device not
    // found.
    const struct {
        uint32_t classCode;
        uint16_t index;
        uint8_t status;
        uint16_t busDevFn;
    } cases[] = {
        {0x010180, 0, 0x00, 0x0048}, {0x010180, 1, 0x00, 0x0049}, {0x010180, 2, 0x00, 0x0110},
        {0x010180, 3, 0x86, 0},      {0x01018F, 0, 0x00, 0x0020}, {0x01018A, 0, 0x86, 0},
        {0x010100, 0, 0x86, 0},      {0x018000, 0, 0x86, 0},
    };
    for (const auto& c : cases) {
        const platform::PciFindResult found = machine.PciFindClass(c.classCode, c.index);
        EXPECT_EQ(found.status, c.status) << std::hex << c.classCode << " #" << c.index;
        // busDevFn has a meaning only after a successful search.
        if (c.status == 0) {
            EXPECT_EQ(found.busDevFn, c.busDevFn) << std::hex << c.classCode << " #" << c.index;
        }
    }
}

const char* const kDrive = R"({"model": "KORVANE KD50080AT"})";

// The status once the power-on reset is over (a bounded poll).
uint8_t StatusAt(sim::SimMachine& machine, uint16_t commandBase)
{
    // Selects device 0 before its status is read. The reads themselves advance the virtual clock,
    // which lets the reset come to an end. At an unmapped port 0xFF keeps the busy bit set, so the
    // loop runs out and 0xFF is returned; the last status is returned in any case, so callers have
    // to check its bits.
    machine.OutByte(commandBase + ata::kRegDevice, 0xA0);
    uint8_t status = 0;
    for (int poll = 0; poll < 1000; ++poll) {
        status = machine.InByte(commandBase + ata::kRegCommandStatus);
        if ((status & ata::kStatusBsy) == 0) {
            break;
        }
    }
    return status;
}

TEST(SimMachinePci, ChannelsAnswerOnlyAtThePortsTheirControllerDecodes)
{
    sim::SimMachine machine(Describe(std::string(R"({"controllers": [
        {"kind": "intel-native-ide", "bars": ["0xD001", "0xD101", "0xD201", "0xD301"],
         "primary": {"master": )") + kDrive +
                                     R"(}}]})"));
    EXPECT_EQ(StatusAt(machine, ata::kPrimaryCommandBase), 0xFF) << "nothing at the legacy ports";
    EXPECT_EQ(machine.InByte(ata::kPrimaryControlPort), 0xFF);
    EXPECT_EQ(StatusAt(machine, 0xD000) & (ata::kStatusBsy | ata::kStatusDrdy), ata::kStatusDrdy);
    EXPECT_EQ(machine.InByte(0xD102) & ata::kStatusDrdy, ata::kStatusDrdy)
        << "alternate status at BAR1 + 2";
    // The secondary channel is decoded but has no drive, so it gives the floating bus value.
    EXPECT_EQ(StatusAt(machine, 0xD200), sim::IdeChannel::kFloatingBus) << "empty secondary at BAR2";
}

// Two rounds of distinct bytes, so that a port that reached a neighbour's
// register, or the current byte where the HOB twin is asked for, shows.
TEST(SimMachinePci, EveryPortOfAChannelReachesItsOwnRegisterAtOneMicrosecondAnAccess)
{
    sim::SimMachine machine(Describe(std::string(R"({"controllers": [
        {"kind": "intel-native-ide", "bars": ["0xD001", "0xD101", "0xD201", "0xD301"],
         "primary": {"master": )") + kDrive +
                                     R"(}}]})"));
    constexpr uint16_t kBase = 0xD000;
    constexpr uint16_t kControl = 0xD102;
    ASSERT_EQ(StatusAt(machine, kBase) & ata::kStatusBsy, 0);
    const uint16_t registers[] = {ata::kRegCount, ata::kRegLbaLow, ata::kRegLbaMid, ata::kRegLbaHigh};
    // Taken after the poll, whose number of accesses is not fixed, so that the accesses below can
    // be counted exactly.
    const uint64_t before = machine.Clock().NowMicros();
    for (uint8_t round = 0; round < 2; ++round) {
        machine.OutByte(kBase + ata::kRegFeatureError, static_cast<uint8_t>(0x90 + round));
        for (uint16_t reg : registers) {
            // The value names both register and round: for the count register, number 2, it is
            // 0x20 and then 0x21. The second write pushes the first into the HOB twin.
            machine.OutByte(kBase + reg, static_cast<uint8_t>(0x10 * reg + round));
        }
    }
    // Differs from the 0xA0 that StatusAt wrote, and bit 4 is clear, so device 0 stays selected.
    machine.OutByte(kBase + ata::kRegDevice, 0xE5);
    for (uint16_t reg : registers) {
        EXPECT_EQ(machine.InByte(kBase + reg), 0x10 * reg + 1) << "register " << reg;
    }
    EXPECT_EQ(machine.InByte(kBase + ata::kRegDevice), 0xE5);
    // Reads and writes of this port reach different registers. After a reset the error register
    // holds the diagnostic code 0x01, meaning that device 0 passed.
    EXPECT_EQ(machine.InByte(kBase + ata::kRegFeatureError), 0x01) << "error, not the feature written";
    // With HOB set, reads of the four registers return the byte written before the current one,
    // which is that of round 0.
    machine.OutByte(kControl, ata::kDevCtlHob);
    for (uint16_t reg : registers) {
        EXPECT_EQ(machine.InByte(kBase + reg), 0x10 * reg) << "HOB twin of register " << reg;
    }
    EXPECT_EQ(machine.InByte(kBase + ata::kRegDevice), 0xE5) << "the device register has no twin";
    EXPECT_EQ(machine.InByte(kControl) & ata::kStatusDrdy, ata::kStatusDrdy) << "alternate status";
    EXPECT_EQ(machine.InByte(kBase + ata::kRegCommandStatus) & ata::kStatusDrdy, ata::kStatusDrdy);
    // In order: ten register writes in two rounds, the device write, six reads, the HOB write,
    // five reads, and two status reads. An access added above has to be added here as well.
    constexpr uint64_t kAccesses = 10 + 1 + 6 + 1 + 5 + 2;
    EXPECT_EQ(machine.Clock().NowMicros() - before, kAccesses * sim::IdeChannel::kPortAccessMicros);
}

TEST(SimMachinePci, ProgrammingInterfaceBitsChooseLegacyPortsPerChannel)
{
    // The low byte of the class code, 0x81, is the programming interface: bit 0 puts the primary
    // channel in native mode and bit 2 does the same for the secondary.
    sim::SimMachine machine(Describe(std::string(R"({"controllers": [
        {"kind": "custom", "vendorId": "0x1106", "classCode": "0x010181",
         "bars": ["0xE001", "0xE011", "0xE021", "0xE031"],
         "primary": {"master": )") + kDrive +
                                     R"(}, "secondary": {"master": )" + kDrive + R"(}}]})"));
    EXPECT_EQ(StatusAt(machine, ata::kPrimaryCommandBase), 0xFF) << "bit 0 set: primary native";
    EXPECT_EQ(StatusAt(machine, 0xE000) & ata::kStatusDrdy, ata::kStatusDrdy);
    EXPECT_EQ(StatusAt(machine, ata::kSecondaryCommandBase) & ata::kStatusDrdy, ata::kStatusDrdy)
        << "bit 2 clear: secondary legacy";
    // BAR2 is filled in, but a channel in legacy mode does not decode it.
    EXPECT_EQ(StatusAt(machine, 0xE020), 0xFF);
}

TEST(SimMachinePci, AZeroBarDecodesNothingAndPortsZeroToSevenStayUnmapped)
{
    // Taken literally, a BAR of zero would put the command block at ports 0 to 7, on top of which
    // the control port would be port 2. The drive on the primary channel would then answer there.
    sim::SimMachine machine(Describe(std::string(R"({"controllers": [
        {"kind": "other-storage", "bars": [0, 0, "0xC021", "0xC031"],
         "primary": {"master": )") + kDrive +
                                     R"(}}]})"));
    for (uint16_t port = 0; port < 8; ++port) {
        EXPECT_EQ(machine.InByte(port), 0xFF) << port;
    }
    EXPECT_EQ(machine.InByte(0x0002), 0xFF);
    EXPECT_EQ(StatusAt(machine, 0xC020), sim::IdeChannel::kFloatingBus);
}

TEST(SimMachinePci, TheFirstOfTwoLegacyControllersAnswersAtTheSharedPorts)
{
    // The drive hangs on the second controller, yet the empty first one owns the legacy ports. Its
    // floating bus must be seen, not the drive behind it.
    sim::SimMachine emptyFirst(Describe(std::string(R"({"controllers": [
        {"kind": "legacy-ide"}, {"kind": "legacy-ide", "primary": {"master": )") +
                                        kDrive + R"(}}]})"));
    EXPECT_EQ(StatusAt(emptyFirst, ata::kPrimaryCommandBase), sim::IdeChannel::kFloatingBus);

    sim::SimMachine driveFirst(Describe(std::string(R"({"controllers": [
        {"kind": "legacy-ide", "primary": {"master": )") +
                                        kDrive + R"(}}, {"kind": "legacy-ide"}]})"));
    EXPECT_EQ(StatusAt(driveFirst, ata::kPrimaryCommandBase) & ata::kStatusDrdy, ata::kStatusDrdy);
}

// The second controller's command block at 0x3F0 holds the first one's
// control port (0x3F6): that port stays the first one's, whichever channel
// the accesses before it went to, and the rest of the block the second's.
TEST(SimMachinePci, APortTakenFromAChannelStaysWithItsOwnerBetweenAccessesToBoth)
{
    sim::SimMachine machine(Describe(std::string(R"({"controllers": [
        {"kind": "legacy-ide", "primary": {"master": )") + kDrive +
                                     R"(}},
        {"kind": "intel-native-ide", "bars": ["0x3F1", "0xD101", "0xD201", "0xD301"],
         "primary": {"master": )" + kDrive +
                                     R"(}}]})"));
    constexpr uint16_t kSharedPort = ata::kPrimaryControlPort;
    // 0x3F6 minus the device register's offset 6 gives 0x3F0, the address in BAR0 of the second
    // controller without its I/O bit.
    constexpr uint16_t kSecondBase = kSharedPort - ata::kRegDevice;
    ASSERT_EQ(StatusAt(machine, ata::kPrimaryCommandBase) & ata::kStatusDrdy, ata::kStatusDrdy);
    // The device selection inside StatusAt goes to port 0x3F6 here and so reaches the first
    // channel's control register. The value 0xA0 has SRST clear, so it resets nothing there, and
    // the second channel still has device 0 selected from its power-on.
    ASSERT_EQ(StatusAt(machine, kSecondBase) & ata::kStatusDrdy, ata::kStatusDrdy);
    machine.OutByte(kSecondBase + ata::kRegLbaLow, 0x5A);
    EXPECT_EQ(machine.InByte(kSharedPort), ata::kStatusDrdy | ata::kStatusDsc)
        << "the first channel's alternate status, not the second's device register";
    EXPECT_EQ(machine.InByte(kSecondBase + ata::kRegLbaLow), 0x5A);
    EXPECT_EQ(machine.InByte(kSharedPort), ata::kStatusDrdy | ata::kStatusDsc);
    // Sets HOB on the first channel through the port it owns within the second one's block.
    machine.OutByte(kSharedPort, ata::kDevCtlHob);
    EXPECT_EQ(machine.InByte(kSecondBase + ata::kRegLbaLow), 0x5A)
        << "HOB went to the first channel, so the second reads its current byte";
    // Writing a command block register clears HOB in ATA, so the first channel returns the current
    // byte, 0x33, at the end. The second channel's LBA low must not change.
    machine.OutByte(ata::kPrimaryCommandBase + ata::kRegLbaLow, 0x33);
    EXPECT_EQ(machine.InByte(kSecondBase + ata::kRegLbaLow), 0x5A);
    EXPECT_EQ(machine.InByte(ata::kPrimaryCommandBase + ata::kRegLbaLow), 0x33);
}

TEST(SimMachinePci, UnmappedPortsReadAllOnesAndCostVirtualTime)
{
    sim::SimMachine machine(Describe(R"({"controllers": []})"));
    const uint64_t before = machine.Clock().NowMicros();
    EXPECT_EQ(machine.InByte(0x0080), 0xFF);
    EXPECT_EQ(machine.InWord(0x0300), 0xFFFF);
    // These are the legacy primary ports, which stay unmapped without a controller.
    EXPECT_EQ(machine.InDword(0x1F0), 0xFFFFFFFFu);
    uint32_t block[4] = {};
    machine.InsDwords(0x1F0, block, 4);
    // The block starts as zeros, so the last element shows that the transfer filled it to the end.
    EXPECT_EQ(block[3], 0xFFFFFFFFu);
    EXPECT_GT(machine.Clock().NowMicros(), before);
}

}  // namespace
