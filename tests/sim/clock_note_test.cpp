/*
 * Checks which pace a simulated run gets and how the user is told of it. RunSpeed turns the
 * launcher's options and the presence of a terminal into an optional factor, where an empty one
 * means as fast as the host can. The same kind of value then goes to ClockNoteLine and
 * ClockNoteAtExit, which put it into words, the latter with the virtual time that passed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machines/sim/clock_note.h"

namespace {

// An empty speed here means that none was asked for. Asking for the maximum is a separate flag,
// since it leaves speed empty as well.
sim::LauncherOptions Options(std::vector<std::string> hdvxArguments, std::optional<double> speed = {},
                             bool unpaced = false)
{
    sim::LauncherOptions options;
    options.hdvxArguments = std::move(hdvxArguments);
    options.speed = speed;
    options.unpaced = unpaced;
    return options;
}

TEST(RunSpeed, OnlyTheInteractiveProgramOnATerminalIsPacedByDefault)
{
    // The first and last cases differ only in unpaced, which turns the default of 1.0 into no pace
    // at all. A factor that was asked for is returned unchanged, with or without a terminal and in
    // either mode.
    const struct {
        const char* name;
        sim::LauncherOptions options;
        bool onTerminal;
        std::optional<double> speed;
    } cases[] = {
        {"interactive on a terminal", Options({}), true, 1.0},
        {"automatic mode on a terminal", Options({"S"}), true, std::nullopt},
        {"headless interactive", Options({}), false, std::nullopt},
        {"asked on a terminal", Options({}, 20.0), true, 20.0},
        {"asked headless, automatic", Options({"S", "C"}, 0.5), false, 0.5},
        {"max on a terminal", Options({}, std::nullopt, true), true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim::RunSpeed(c.options, c.onTerminal), c.speed) << c.name;
    }
}

TEST(ClockNote, SaysThePcIsSimulatedAndHowFastItsClockRuns)
{
    const struct {
        std::optional<double> speed;
        const char* line;
        const char* atExit;
    } cases[] = {
        {1.0, "Simulated PC (machine default): its clock runs at real time (--speed 1)",
         "hdvx-sim: the PC was simulated (machine default); its clock ran at real time (--speed 1), "
         "0:14:32 of "
         "virtual time.\n"},
        {10.0, "Simulated PC (machine default): its clock runs at 10 x real time (--speed 10)",
         "hdvx-sim: the PC was simulated (machine default); its clock ran at 10 x real time (--speed "
         "10), 0:14:32 "
         "of virtual time.\n"},
        {0.25, "Simulated PC (machine default): its clock runs at 0.25 x real time (--speed 0.25)",
         "hdvx-sim: the PC was simulated (machine default); its clock ran at 0.25 x real time (--speed "
         "0.25), "
         "0:14:32 of virtual time.\n"},
        {std::nullopt,
         "Simulated PC (machine default): its clock runs as fast as the host can (--speed max)",
         "hdvx-sim: the PC was simulated (machine default); its clock ran as fast as the host could "
         "(--speed "
         "max), 0:14:32 of virtual time.\n"},
    };
    // This is 872 seconds and one microsecond less than another second. The expected 0:14:32 shows
    // that the fraction is cut off and not rounded up.
    const uint64_t virtualMicros = (14 * 60 + 32) * 1000000ull + 999999;
    for (const auto& c : cases) {
        EXPECT_EQ(sim::ClockNoteLine("default", c.speed), c.line);
        const std::string atExit = sim::ClockNoteAtExit("default", c.speed, virtualMicros);
        // Only the beginning is compared in full. Of the rest, just the hint on how to set the
        // pace is required.
        EXPECT_TRUE(atExit.starts_with(c.atExit)) << atExit;
        EXPECT_NE(atExit.find("--speed FACTOR sets the pace"), std::string::npos) << atExit;
    }
}

TEST(ClockNote, VirtualTimeIsHoursMinutesSeconds)
{
    // The hours run on past 24 and do not turn into days, while minutes and seconds keep two
    // digits. The ull suffix matters: 90007 seconds in microseconds do not fit in 32 bits.
    const std::string note = sim::ClockNoteAtExit("m", 1.0, (25 * 3600 + 7) * 1000000ull);
    EXPECT_NE(note.find(", 25:00:07 of virtual time."), std::string::npos) << note;
}

}  // namespace
