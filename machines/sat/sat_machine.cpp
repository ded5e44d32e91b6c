/*
 * Makes one pass-through device for each transport and attaches it to the simulated board at the
 * position of the same index.
 */
#include "machines/sat/sat_machine.h"

#include <ctime>

#include "machines/sat/sat_board.h"

namespace sat {

SatDevices::SatDevices(std::vector<std::unique_ptr<PassThroughTransport>> transports)
    : m_transports(std::move(transports))
{
    for (const std::unique_ptr<PassThroughTransport>& transport : m_transports) {
        m_devices.push_back(std::make_unique<SatDevice>(*transport));
    }
}

// The SatDevices base is constructed first, so m_devices is already filled when its size is passed
// to SatBoard.
SatMachine::SatMachine(std::vector<std::unique_ptr<PassThroughTransport>> transports)
    : SatDevices(std::move(transports)), sim::SimMachine(SatBoard(m_devices.size()))
{
    for (std::size_t position = 0; position < m_devices.size(); ++position) {
        AttachDevice(SatPlace(position), m_devices[position].get());
    }
}

int64_t SatMachine::CalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace sat
