/*
 * Formats one command event as a single line of text, with the registers in hexadecimal.
 */
#include "machines/sim/command_trace.h"

#include <cinttypes>
#include <cstdio>

namespace sim {

std::string TraceLine(const DrivePlace& place, const IdeCommandEvent& event)
{
    const AtaCmdRegs& r = event.regs;
    char text[256];
    // The fraction is padded to six digits so that 1000005 microseconds read 1.000005, not 1.5.
    // The hob bytes run feature, count, LBA low, mid, high.
    std::snprintf(
        text, sizeof text,
        "t=%" PRIu64 ".%06" PRIu64
        " %s cmd=%02X feature=%02X count=%02X lbaLow=%02X lbaMid=%02X"
        " lbaHigh=%02X device=%02X devCtl=%02X hob=%02X,%02X,%02X,%02X,%02X status=%02X error=%02X%s",
        event.virtualMicros / 1000000, event.virtualMicros % 1000000, place.Name().c_str(), r.command,
        r.feature, r.count, r.lbaLow, r.lbaMid, r.lbaHigh, r.device, r.devCtl, r.featureHob, r.countHob,
        r.lbaLowHob, r.lbaMidHob, r.lbaHighHob, event.status, event.error, event.hung ? " hung" : "");
    return text;
}

}  // namespace sim
