/*
 * Checks the text line made from one finished IDE command, and the observer through which a
 * simulated machine reports such commands with the place of the drive. The machine tests work
 * through the ports: select the master, wait until it is not busy, write the command, wait again,
 * read the sector. A command with data counts as ended only when its data has been read, and the
 * tests compare the observer's record with the machine's own count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ata/ata_regs.h"
#include "machines/sim/builtin_machines.h"
#include "machines/sim/command_trace.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"

namespace {

sim::MachineDescription Builtin(const char* name)
{
    return sim::ParseMachineDescription(sim::FindBuiltinMachine(name)->json).machine;
}

// The loop does its work in its condition. It gives up after 1000 reads, so a drive that stays
// busy shows as a failed check later on and not as a test that hangs.
void PollWhileBusy(sim::SimMachine& machine, uint16_t base)
{
    for (int poll = 0; poll < 1000 && (machine.InByte(base + ata::kRegCommandStatus) & ata::kStatusBsy);
         ++poll) {
    }
}

// IDENTIFY DEVICE on the master of the channel at base, its sector read.
void IdentifyMaster(sim::SimMachine& machine, uint16_t base)
{
    // Taken first, so that the check at the end holds however many commands ran before.
    const uint64_t endedBefore = machine.CommandCount();
    // Bit 4 of the device register is clear, which selects the master.
    machine.OutByte(base + ata::kRegDevice, 0xA0);
    PollWhileBusy(machine, base);
    machine.OutByte(base + ata::kRegCommandStatus, ata::kCmdIdentify);
    PollWhileBusy(machine, base);
    uint32_t sector[ata::kDwordsPerSector];
    machine.InsDwords(base + ata::kRegData, sector, ata::kDwordsPerSector);
    // This ASSERT leaves only the helper; the calling test goes on and is marked as failed.
    ASSERT_EQ(machine.CommandCount(), endedBefore + 1);
}

TEST(SimMachineTrace, LineShowsPlaceRegistersStatusAndError)
{
    // Each register gets a value of its own, so two fields swapped in the line would show.
    sim::IdeCommandEvent event;
    event.device = 1;
    event.regs.command = 0x25;
    event.regs.feature = 0x01;
    event.regs.count = 0x02;
    event.regs.lbaLow = 0x03;
    event.regs.lbaMid = 0x04;
    event.regs.lbaHigh = 0x05;
    event.regs.device = 0xF0;
    event.regs.devCtl = 0x08;
    event.regs.featureHob = 0x0A;
    event.regs.countHob = 0x0B;
    event.regs.lbaLowHob = 0x0C;
    event.regs.lbaMidHob = 0x0D;
    event.regs.lbaHighHob = 0x0E;
    event.status = 0x51;
    event.error = 0x40;
    // 12 seconds and 345 microseconds, which must print as 12.000345 with the leading zeros of the
    // fraction kept.
    event.virtualMicros = 12000345;
    EXPECT_EQ(sim::TraceLine({2, sim::kSecondaryChannel, sim::kSlavePosition}, event),
              "t=12.000345 c2.secondary.slave cmd=25 feature=01 count=02 lbaLow=03 lbaMid=04 lbaHigh=05"
              " device=F0 devCtl=08 hob=0A,0B,0C,0D,0E status=51 error=40");
    event.hung = true;
    event.status = 0x80;
    const std::string hung = sim::TraceLine({0, sim::kPrimaryChannel, sim::kMasterPosition}, event);
    // The time takes 11 characters and the place 17, each followed by a blank: 11 + 1 + 17 + 1 =
    // 30.
    EXPECT_EQ(hung.substr(0, 30), "t=12.000345 c0.primary.master ");
    EXPECT_TRUE(hung.ends_with(" status=80 error=40 hung")) << hung;
}

TEST(SimMachineTrace, TheObserverSeesEveryCommandWithItsPlace)
{
    sim::SimMachine machine(
        sim::ParseMachineDescription(sim::FindBuiltinMachine("default")->json).machine);
    std::vector<std::string> places;
    std::vector<sim::IdeCommandEvent> events;
    machine.SetCommandObserver([&](const sim::DrivePlace& place, const sim::IdeCommandEvent& event) {
        places.push_back(place.Name());
        events.push_back(event);
    });
    const uint16_t bases[] = {ata::kPrimaryCommandBase, ata::kSecondaryCommandBase};
    for (uint16_t base : bases) {
        machine.OutByte(base + ata::kRegDevice, 0xA0);
        for (int poll = 0;
             poll < 1000 && (machine.InByte(base + ata::kRegCommandStatus) & ata::kStatusBsy); ++poll) {
        }
        machine.OutByte(base + ata::kRegCommandStatus, ata::kCmdIdentify);
        for (int poll = 0;
             poll < 1000 && (machine.InByte(base + ata::kRegCommandStatus) & ata::kStatusBsy); ++poll) {
        }
        uint32_t sector[ata::kDwordsPerSector];
        machine.InsDwords(base + ata::kRegData, sector, ata::kDwordsPerSector);
    }
    // Ends at once when both commands are already counted, and after 1000 reads at the latest.
    for (int poll = 0; poll < 1000 && machine.CommandCount() < 2; ++poll) {
        machine.InByte(ata::kSecondaryCommandBase + ata::kRegCommandStatus);
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(places, (std::vector<std::string>{"c0.primary.master", "c0.secondary.master"}));
    EXPECT_EQ(events[0].regs.command, ata::kCmdIdentify);
    // The event comes after the data phase, so its status is neither busy nor still asking for a
    // transfer, and shows no error.
    EXPECT_EQ(events[0].status & (ata::kStatusBsy | ata::kStatusErr | ata::kStatusDrq), 0);
    EXPECT_EQ(machine.CommandCount(), 2u);
}

// An observer set after commands ran sees the later ones, at the place of a
// second controller too, and none once it is taken away; the count goes on.
TEST(SimMachineTrace, AnObserverSetOrTakenAwayLaterSeesWhatRunsWhileItIsSet)
{
    // Command block of the second controller's secondary channel, which the observer must name
    // c1.secondary.master.
    constexpr uint16_t kNativeSecondaryBase = 0xD200;
    sim::SimMachine machine(Builtin("two-controllers"));
    std::vector<std::string> places;
    IdentifyMaster(machine, ata::kPrimaryCommandBase);
    machine.SetCommandObserver([&places](const sim::DrivePlace& place,
                                         const sim::IdeCommandEvent& event) {
        places.push_back(place.Name() + (event.regs.command == ata::kCmdIdentify ? " identify" : ""));
    });
    IdentifyMaster(machine, kNativeSecondaryBase);
    IdentifyMaster(machine, ata::kPrimaryCommandBase);
    // An empty function takes the observer away.
    machine.SetCommandObserver({});
    IdentifyMaster(machine, kNativeSecondaryBase);
    EXPECT_EQ(places,
              (std::vector<std::string>{"c1.secondary.master identify", "c0.primary.master identify"}));
    // All four commands count, though only the second and third ran while the observer was set.
    EXPECT_EQ(machine.CommandCount(), 4u);
}

}  // namespace
