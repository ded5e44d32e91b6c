// The simulated PC of the COMPREHENSIVE TEST benchmark: one drive at
// primary master, its headless console, and the application object set up
// as the flows leave them before a test of drive position 0.
#pragma once

#include <cstdint>

#include "app/chdvx.h"
#include "consoles/headless_console.h"
#include "machines/sim/sim_machine.h"

namespace bench {

class ScanPc {
public:
    explicit ScanPc(uint64_t sectors);
    ~ScanPc();
    ScanPc(const ScanPc&) = delete;
    ScanPc& operator=(const ScanPc&) = delete;

    // The COMPREHENSIVE TEST of the drive: true when it passed with no bad
    // block.
    bool RunComprehensiveTest();
    bool Lba48() const { return app.m_lba48 != 0; }

    sim::SimMachine machine;
    consoles::HeadlessConsole console;
    CHdvx app;

private:
    DriveRecord m_table[4] = {};
};

}  // namespace bench
