// QEMU's guest PC as the benchmarks of its all-area scan see it: hdvx's
// direct-port machine with HDVX set up for the drive at primary master,
// which the bare loop reaches with 28-bit READ VERIFY commands.
#pragma once

#include <cstdint>
#include <string>

#include "app/chdvx.h"
#include "bench/bare_read_verify.h"
#include "consoles/headless_console.h"
#include "machines/linux/linux_machine.h"

namespace bench {

inline constexpr uint32_t kGuestScanBlock = 256;
inline constexpr ChannelPorts kGuestPrimary{ata::kPrimaryCommandBase, ata::kPrimaryControlPort};

// Prints "PROGRAM: WHY" on standard error and ends the program with status 1.
[[noreturn]] void GuestFail(const char* program, const std::string& why);

class GuestPc {
public:
    // Asks for port access and identifies the drive; ends the program
    // through GuestFail when it cannot.
    explicit GuestPc(const char* program);
    ~GuestPc();
    GuestPc(const GuestPc&) = delete;
    GuestPc& operator=(const GuestPc&) = delete;

    uint64_t Commands() const;
    // "drive: ... READ VERIFY commands of the all-area scan, N port accesses each ..."
    std::string Summary(std::size_t accessesPerCommand) const;

    linuxpc::LinuxMachine machine;
    consoles::HeadlessConsole console;
    CHdvx app;

private:
    DriveRecord m_table[4] = {};
};

}  // namespace bench
