// The --trace line of one ATA command:
//   t=<virtual seconds> <place> cmd=EC feature=00 count=01 lbaLow=00 lbaMid=00
//   lbaHigh=00 device=A0 devCtl=08 hob=FF,CC,LL,MM,HH status=58 error=00 [hung]
// Register values are two hex digits; hob gives the previous-content bytes
// of feature, count, LBA low, mid and high; status and error are what the
// command ended with (a command that never ends is traced when issued, with
// status 80 and "hung").
#pragma once

#include <string>

#include "machines/sim/ide_channel.h"
#include "machines/sim/sim_machine.h"

namespace sim {

std::string TraceLine(const DrivePlace& place, const IdeCommandEvent& event);

}  // namespace sim
