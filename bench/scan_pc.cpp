/*
 * Builds a simulated PC with one drive and sets the application up by hand to test it. The
 * constructor installs the machine and console for the whole program, fills the first drive
 * record, then selects and identifies the drive, ending the program if that fails.
 * RunComprehensiveTest relies on this state, and the destructor undoes the installation.
 */
#include "bench/scan_pc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "machines/sim/machine_description.h"
#include "platform/platform.h"

namespace bench {
namespace {

constexpr const char* kModel = "KORVANE KD50080AT";
constexpr const char* kSerial = "KVBENCH001";
constexpr const char* kFirmware = "KD5.10";

sim::MachineDescription OneDriveMachine(uint64_t sectors)
{
    sim::DriveConfig drive;
    drive.model = kModel;
    drive.serial = kSerial;
    drive.firmware = kFirmware;
    drive.sectorCount = sectors;
    drive.lba48 = true;
    // Without seek time every replayed command, always at the same LBA,
    // keeps the drive busy exactly as long as the recorded one did.
    drive.seekMicros = 0;

    sim::ControllerDescription controller;
    controller.kind = "legacy-ide";
    controller.pci.vendorId = 0x8086;
    controller.pci.deviceId = 0x7010;
    controller.pci.classCode = 0x010180;
    controller.pci.device = 7;
    controller.pci.function = 1;
    controller.decode = sim::ChannelDecode::kLegacy;
    controller.channels[sim::kPrimaryChannel].drives[sim::kMasterPosition] = drive;

    sim::MachineDescription description;
    description.controllers.push_back(controller);
    return description;
}

}  // namespace

// The console keeps the address of the machine's command counter, so machine must stay declared
// before console in the class. The key feed never offers a key, and a wait for one is reported on
// standard error.
ScanPc::ScanPc(uint64_t sectors)
    : machine(OneDriveMachine(sectors)),
      console(
          consoles::KeyFeed{
              .peek = [] { return std::optional<uint16_t>{}; },
              .take = [] {},
              .await = [] { return false; },
              .activity = &machine.CommandCounter(),
          },
          [](uint32_t) {},
          [](const std::string& where) {
              std::fprintf(stderr, "benchmark waits for a key at %s\n", where.c_str());
          })
{
    platform::Install(&machine, &console);
    app.m_driveTable = m_table;
    app.m_controllerCount = 1;
    std::strcpy(m_table[0].model, kModel);
    std::strcpy(m_table[0].serial, kSerial);
    std::strcpy(m_table[0].firmware, kFirmware);
    app.m_cmdBase[0] = ata::kPrimaryCommandBase;
    app.m_ctlBase[0] = ata::kPrimaryControlPort;
    app.SelectDrive(0);
    if (!app.AllocBuffers(65536, 32768) || !app.IdentifyDrive() || !app.RefineFamily()) {
        std::fprintf(stderr, "the simulated drive could not be prepared\n");
        std::exit(1);
    }
    // The drive supports 48-bit addressing at every size, but the flag is set only where 28 bits
    // fall short: 156,301,488 sectors give 0, 268,435,456 give 1.
    app.m_lba48 = app.m_capacity > 0x0FFFFFFF ? 1 : 0;
    app.m_timeoutSec = 60;
}

ScanPc::~ScanPc()
{
    app.FreeBuffers();
    // The machine and console are destroyed right after this body, so the platform must not keep
    // pointers to them.
    platform::Install(nullptr, nullptr);
}

bool ScanPc::RunComprehensiveTest()
{
    const uint8_t passed = app.RunComprehensiveTest(0);
    // The test's own result is not enough: a user abort or a single bad block also counts as a
    // failure.
    return passed && !app.m_userAbort && app.m_badBlockCount == 0;
}

}  // namespace bench
