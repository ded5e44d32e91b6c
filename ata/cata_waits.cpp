#include "ata/cata.h"

#include "ata/wait_time.h"
#include "platform/platform.h"

// The tick count returns to 0 at midnight; a wait that spans it counts the
// ticks of the day that ended, so that it still runs out.
uint8_t CAta::TimeRunOut(uint32_t startTicks) const
{
    const uint32_t now = platform::BiosTicks();
    const uint32_t ticks = now >= startTicks ? now - startTicks : now + ata::kTicksPerDay - startTicks;
    return ata::WaitTimedOut(m_timeoutSec, ticks) ? 1 : 0;
}

uint8_t CAta::WaitNotBusy()
{
    if (!ChannelDecoded()) return 0;
    const uint32_t start = platform::BiosTicks();
    for (;;) {
        if (TimeRunOut(start)) return 0;
        if (!(ReadAltStatus() & ata::kStatusBsy)) return 1;
    }
}

// The time is noted before the status is read: a drive that turns ready in
// the pass in which the time ran out is still not ready.
uint8_t CAta::WaitReady()
{
    constexpr uint8_t kReadyMask = ata::kStatusBsy | ata::kStatusDrdy | ata::kStatusDf | ata::kStatusDsc;
    constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
    if (!ChannelDecoded()) return 0;
    const uint32_t start = platform::BiosTicks();
    for (;;) {
        const uint8_t runOut = TimeRunOut(start);
        if ((ReadStatus() & kReadyMask) == kReady) return runOut ? 0 : 1;
        if (runOut) return 0;
    }
}
