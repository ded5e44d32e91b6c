#include "machines/sim/virtual_clock.h"

namespace sim {

void VirtualClock::TellWatcher() { m_watchMicros = m_watcher(m_nowMicros); }

}  // namespace sim
