// Pacing virtual time to a wall clock, with a wall clock of the test's own
// that moves only when the pacer sleeps or the test says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machines/sim/virtual_clock.h"
#include "machines/sim/wall_clock_pacer.h"

namespace sim {
namespace {

struct FakeWall {
    uint64_t now = 5000000;
    std::vector<uint64_t> sleeps;

    WallClock Clock()
    {
        return {[this] { return now; },
                [this](uint64_t micros) {
                    sleeps.push_back(micros);
                    now += micros;
                }};
    }
};

TEST(WallClockPacer, SleepsWhileVirtualTimeIsAheadOfWallTimeTimesSpeed)
{
    const struct {
        double speed;
        uint64_t virtualMicros;
        uint64_t sleep;
        uint64_t step;
    } cases[] = {
        {1.0, 10000, 10000, 10000}, {1.0, 250000, 250000, 10000},      {10.0, 100000, 10000, 100000},
        {0.5, 5000, 10000, 5000},   {1000.0, 3000000, 3000, 10000000},
    };
    for (const auto& c : cases) {
        FakeWall wall;
        WallClockPacer pacer(c.speed, wall.Clock(), 0);
        EXPECT_EQ(pacer.Pace(c.virtualMicros), c.virtualMicros + c.step) << c.speed;
        EXPECT_EQ(wall.sleeps, std::vector<uint64_t>{c.sleep}) << c.speed;
    }
}

TEST(WallClockPacer, SleepsOnlyTheDifferenceAndNotWhenBehind)
{
    FakeWall wall;
    WallClockPacer pacer(2.0, wall.Clock(), 1000000);
    wall.now += 30000;  // the host took 30 ms for 80 ms of virtual time at speed 2: 10 ms early
    pacer.Pace(1080000);
    EXPECT_EQ(wall.sleeps, std::vector<uint64_t>{10000});
    wall.now += 90000;  // 90 ms for the next 100 ms: 40 ms late, within the lag allowed
    pacer.Pace(1180000);
    EXPECT_EQ(wall.sleeps.size(), 1u);
    pacer.Pace(1300000);  // due 150 ms after the start, now 130 ms
    EXPECT_EQ(wall.sleeps, (std::vector<uint64_t>{10000, 20000}));
}

// A wall clock far ahead (the program waited for a key while virtual time
// stood still) is not made up for by running unpaced afterwards.
TEST(WallClockPacer, StartsAfreshWhenTheWallClockRanFarAhead)
{
    FakeWall wall;
    WallClockPacer pacer(1.0, wall.Clock(), 0);
    wall.now += 60000000;
    pacer.Pace(20000);
    EXPECT_TRUE(wall.sleeps.empty());
    pacer.Pace(70000);
    EXPECT_EQ(wall.sleeps, std::vector<uint64_t>{50000});
}

TEST(WallClockPacer, TheClockAsksThePacerOncePerStep)
{
    FakeWall wall;
    VirtualClock clock;
    clock.Advance(7);
    WallClockPacer pacer(1.0, wall.Clock(), clock.NowMicros());
    int looks = 0;
    clock.SetWatcher(
        [&](uint64_t nowMicros) {
            ++looks;
            return pacer.Pace(nowMicros);
        },
        clock.NowMicros() + pacer.StepVirtualMicros());
    for (int i = 0; i < 100000; ++i) {
        clock.Advance(1);
    }
    EXPECT_EQ(looks, 10);
    uint64_t slept = 0;
    for (uint64_t sleep : wall.sleeps) {
        slept += sleep;
    }
    EXPECT_EQ(slept, 100000u) << "100 ms of virtual time take 100 ms at speed 1";

    clock.SetWatcher({}, 0);
    clock.Advance(1000000);
    EXPECT_EQ(looks, 10) << "an unpaced clock asks nobody";
}

TEST(WallClockPacer, PaceClockInstallsThePacer)
{
    FakeWall wall;
    VirtualClock clock;
    WallClockPacer pacer(4.0, wall.Clock(), 0);
    PaceClock(clock, pacer);
    clock.Advance(39999);
    EXPECT_TRUE(wall.sleeps.empty()) << "before the first step";
    clock.Advance(1);
    EXPECT_EQ(wall.sleeps, std::vector<uint64_t>{10000});
}

}  // namespace
}  // namespace sim
