/*
 * Checks the BIOS and DOS side of a simulated machine: tick count, real-time clock, calendar time,
 * video mode, version answers and heap. A machine is built from a JSON description and asked
 * through its platform calls. Time is virtual and moves on by explicit advances of the machine's
 * clock, so the time tests set a start, advance, and compare what the clock-based calls report.
 */
#include <gtest/gtest.h>

#include <string>

#include "machines/sim/bios_clock.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"

namespace {

// The machine's clock counts in microseconds.
constexpr uint64_t kSecond = 1000000;

sim::SimMachine MachineStartingAt(const std::string& date, const std::string& time)
{
    sim::DescriptionParse parse = sim::ParseMachineDescription(R"({"clock": {"date": ")" + date +
                                                               R"(", "time": ")" + time + R"("}})");
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(parse.error, "");
    return sim::SimMachine(parse.machine);
}

TEST(SimMachineBios, TicksCountFromMidnightAtThePcRate)
{
    sim::SimMachine machine = MachineStartingAt("2004-06-01", "10:00:00");
    const uint32_t start = machine.BiosTicks();
    // The PC timer runs at 1,193,182 / 65,536, about 18.2065 ticks a second, which over 36,000 s
    // is about 655,434.
    EXPECT_GE(start, 655433u) << "36,000 s after midnight";
    EXPECT_LE(start, 655434u);
    machine.Clock().Advance(10 * kSecond);
    const uint32_t later = machine.BiosTicks();
    // Ten seconds are 182.07 ticks, so the difference is 182 or 183 depending on where within a
    // tick the start fell.
    EXPECT_GE(later - start, 182u) << "18.2 ticks a second";
    EXPECT_LE(later - start, 183u);
}

TEST(SimMachineBios, TicksWrapToZeroAtMidnight)
{
    sim::SimMachine machine = MachineStartingAt("2004-06-01", "23:59:59");
    // Stops 100 microseconds before midnight. A tick lasts about 55 milliseconds, so this is
    // inside the last tick of the day.
    machine.Clock().Advance(kSecond - 100);
    const uint32_t lastOfDay = machine.BiosTicks();
    EXPECT_LT(lastOfDay, sim::kTicksPerDay);
    EXPECT_GE(lastOfDay, sim::kTicksPerDay - 1);
    machine.Clock().Advance(2 * kSecond);
    // The clock is now 1.9999 s past midnight, or 36.4 ticks.
    EXPECT_LE(machine.BiosTicks(), 37u) << "two seconds into the next day";
}

TEST(SimMachineBios, RealTimeClockInPackedBcdCrossesTheYear)
{
    sim::SimMachine machine = MachineStartingAt("1999-12-31", "23:59:58");
    platform::RtcDateBcd date = machine.ReadRtcDate();
    platform::RtcTimeBcd time = machine.ReadRtcTime();
    EXPECT_EQ(date.century, 0x19);
    EXPECT_EQ(date.year, 0x99);
    EXPECT_EQ(date.month, 0x12);
    EXPECT_EQ(date.day, 0x31);
    EXPECT_EQ(time.hours, 0x23);
    EXPECT_EQ(time.minutes, 0x59);
    EXPECT_EQ(time.seconds, 0x58);

    // Starting two seconds before the new year, three seconds lead to 00:00:01. The century is a
    // separate BCD byte and must carry along with the year.
    machine.Clock().Advance(3 * kSecond);
    date = machine.ReadRtcDate();
    time = machine.ReadRtcTime();
    EXPECT_EQ(date.century, 0x20);
    EXPECT_EQ(date.year, 0x00);
    EXPECT_EQ(date.month, 0x01);
    EXPECT_EQ(date.day, 0x01);
    EXPECT_EQ(time.hours, 0x00);
    EXPECT_EQ(time.minutes, 0x00);
    EXPECT_EQ(time.seconds, 0x01);
}

TEST(SimMachineBios, CalendarTimeIsTheClockAsSecondsSince1970)
{
    sim::SimMachine machine = MachineStartingAt("2004-06-01", "10:00:00");
    EXPECT_EQ(machine.CalendarTime(), 1086084000);
    machine.Clock().Advance(90 * kSecond);
    EXPECT_EQ(machine.CalendarTime(), 1086084090);
}

TEST(SimMachineBios, VideoWindowsAndDosAnswersComeFromTheDescription)
{
    sim::DescriptionParse parse = sim::ParseMachineDescription(
        R"({"videoMode": 7, "windowsAnswer": "0x80", "dosVersion": "6.20"})");
    ASSERT_EQ(parse.error, "");
    sim::SimMachine machine(parse.machine);
    EXPECT_EQ(machine.GetVideoMode(), 7);
    EXPECT_EQ(machine.WindowsCheck(), 0x80);
    EXPECT_EQ(machine.GetDosVersion().major, 6);
    // The digits after the point are read as a whole number, so "6.20" has minor version 20.
    EXPECT_EQ(machine.GetDosVersion().minor, 20);
    machine.SetVideoMode(2);
    EXPECT_EQ(machine.GetVideoMode(), 2);
    machine.SetVideoMode(7);
    // The list records calls to SetVideoMode in order; the initial mode 7 from the description is
    // not in it.
    EXPECT_EQ(machine.VideoModesSet(), (std::vector<uint8_t>{2, 7}));
}

TEST(SimMachineBios, OnlyTheNthAllocationFails)
{
    // Allocations are counted from 1, so the second request is refused and the third succeeds
    // again.
    sim::DescriptionParse parse = sim::ParseMachineDescription(R"({"heap": {"failAllocation": 2}})");
    ASSERT_EQ(parse.error, "");
    sim::SimMachine machine(parse.machine);
    void* first = machine.Allocate(65536);
    void* second = machine.Allocate(32768);
    void* third = machine.Allocate(32768);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(machine.LiveBlocks(), 2u);
    machine.Release(first);
    // Releasing the null pointer of the refused request must not disturb the count of live blocks.
    machine.Release(second);
    machine.Release(third);
    EXPECT_EQ(machine.LiveBlocks(), 0u);
    // The refused request counts as an allocation too.
    EXPECT_EQ(machine.AllocationCount(), 3u);
}

}  // namespace
