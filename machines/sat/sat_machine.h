// hdvx-sat's machine: the simulated PC's board (PCI configuration space,
// find-class, IDE channels at their ports) with a pass-through device at
// every position, in the order of the devices, and the real clocks: the BIOS
// tick count from the monotonic clock at 18.2 Hz, the real-time clock from
// local time, the calendar time from time().
#pragma once

#include <memory>
#include <vector>

#include "machines/linux/bios_time.h"
#include "machines/sat/pass_through_transport.h"
#include "machines/sat/sat_device.h"
#include "machines/sim/sim_machine.h"

namespace sat {

// The devices come first so that they outlive the board's channels.
struct SatDevices {
    explicit SatDevices(std::vector<std::unique_ptr<PassThroughTransport>> transports);

    std::vector<std::unique_ptr<PassThroughTransport>> m_transports;
    std::vector<std::unique_ptr<SatDevice>> m_devices;
};

class SatMachine : private SatDevices, public sim::SimMachine {
public:
    // One position per transport, at most kMaxDevices.
    explicit SatMachine(std::vector<std::unique_ptr<PassThroughTransport>> transports);

    uint32_t BiosTicks() override { return m_ticks.Ticks(); }
    platform::RtcDateBcd ReadRtcDate() override { return linuxpc::LocalRtcDate(); }
    platform::RtcTimeBcd ReadRtcTime() override { return linuxpc::LocalRtcTime(); }
    int64_t CalendarTime() override;

private:
    linuxpc::TickClock m_ticks;
};

}  // namespace sat
