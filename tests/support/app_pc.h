// The application object on a simulated PC with one legacy IDE controller
// and the drive under test at the primary master: channel 0 addressed,
// drive position 0 selected, the transfer buffers held. Header only, as
// only the test folders that link the application include it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/chdvx.h"
#include "tests/support/sim_pc.h"

namespace support {

inline sim::MachineDescription OneDriveMachine(const Drive& drive, uint64_t failAllocation)
{
    sim::MachineDescription description = LegacyMachine(drive);
    description.failAllocation = failAllocation;
    return description;
}

class AppPc : public SimPc {
public:
    // failAllocation: the 1-based number of the heap block the machine
    // refuses; the transfer buffers are blocks 1 and 2.
    explicit AppPc(const Drive& drive, uint64_t failAllocation = 0)
        : AppPc(OneDriveMachine(drive, failAllocation))
    {
    }

    // A machine whose drive under test is at the primary master.
    explicit AppPc(const sim::MachineDescription& description)
        : SimPc(description), app(std::make_unique<CHdvx>())
    {
        app->m_cmdBase[0] = ata::kPrimaryCommandBase;
        app->m_ctlBase[0] = ata::kPrimaryControlPort;
        app->SelectDrive(0);
        EXPECT_EQ(app->AllocBuffers(kReadBufferBytes, kWriteBufferBytes), 1);
    }

    std::unique_ptr<CHdvx> app;
};

}  // namespace support
