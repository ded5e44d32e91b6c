/*
 * Readies the guest's drive for both scans: the constructor gains port access, installs the
 * machine and console, points the application at one controller and identifies its first drive. A
 * failed check ends the program, so a constructed object has its buffers and a capacity from 1 to
 * 0x0FFFFFFF sectors. Commands and Summary work from that capacity.
 */
#include "bench/qemu_guest_pc.h"

#include <cstdio>
#include <cstdlib>

#include "machines/linux/port_privilege.h"
#include "platform/platform.h"

namespace bench {
namespace {

constexpr uint32_t kLargest28BitCapacity = 0x0FFFFFFF;

}  // namespace

void GuestFail(const char* program, const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    std::exit(1);
}

GuestPc::GuestPc(const char* program)
    : console(
          machine.PortAccesses(), [](uint32_t) {},
          [program](const std::string& where) { GuestFail(program, "the scan waits for a key at " + where); })
{
    const std::string denied = linuxpc::RequestPortAccess();
    if (!denied.empty()) {
        GuestFail(program, denied);
    }
    // Has to come before IdentifyDrive, whose port accesses go through the installed machine.
    platform::Install(&machine, &console);
    app.m_driveTable = m_table;
    app.m_controllerCount = 1;
    app.m_cmdBase[0] = kGuestPrimary.commandBase;
    app.m_ctlBase[0] = kGuestPrimary.controlPort;
    app.SelectDrive(0);
    if (!app.AllocBuffers(65536, 32768) || !app.IdentifyDrive()) {
        GuestFail(program, "the drive at primary master does not answer IDENTIFY DEVICE");
    }
    if (app.m_capacity == 0 || app.m_capacity > kLargest28BitCapacity) {
        GuestFail(program, "the bare loop issues 28-bit commands: give the guest a disk under 128 GiB");
    }
    // Set after IdentifyDrive, so that HDVX's scan keeps to the 28-bit commands the bare loop
    // issues.
    app.m_lba48 = 0;
    app.m_timeoutSec = 60;
}

GuestPc::~GuestPc() { app.FreeBuffers(); }

// Rounds up, as a partial last block takes a command too: 1000 sectors give (1000 + 255) / 256 =
// 4.
uint64_t GuestPc::Commands() const { return (uint64_t{app.m_capacity} + kGuestScanBlock - 1) / kGuestScanBlock; }

std::string GuestPc::Summary(std::size_t accessesPerCommand) const
{
    char line[200];
    std::snprintf(line, sizeof line,
                  "drive: %u sectors, %llu READ VERIFY commands of the all-area scan, %zu port accesses each "
                  "(HDVX's and the bare loop's the same)",
                  app.m_capacity, static_cast<unsigned long long>(Commands()), accessesPerCommand);
    return line;
}

}  // namespace bench
