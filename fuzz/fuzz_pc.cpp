/*
 * Builds the simulated PC, installs it as the platform and creates the application on it with the
 * primary channel's ports, drive 0 selected and both buffers allocated. The destructor undoes this
 * in reverse.
 */
#include "fuzz/fuzz_pc.h"

#include <cstdlib>
#include <optional>

#include "ata/ata_regs.h"
#include "machines/sim/machine_description.h"
#include "platform/platform.h"

namespace fuzz {

namespace {

constexpr uint32_t kReadBufferBytes = 65536;
constexpr uint32_t kWriteBufferBytes = 32768;

// One legacy IDE controller with the drive at the primary master.
sim::MachineDescription OneDriveMachine(const sim::DriveConfig& drive)
{
    sim::MachineDescription description =
        sim::ParseMachineDescription(
            R"({"controllers": [{"kind": "legacy-ide", "device": 1, "function": 1}]})")
            .machine;
    // The description text carries no drive, so the caller's configuration is put into the parsed
    // controller here.
    description.controllers.front().channels[sim::kPrimaryChannel].drives[sim::kMasterPosition] = drive;
    return description;
}

consoles::KeyFeed NoKeys()
{
    return consoles::KeyFeed{
        [] { return std::optional<uint16_t>(); },
        [] {},
        [] { return false; },
    };
}

}  // namespace

// Waits advance the simulated clock instead of sleeping: 5 ms adds 5000. Widening to 64 bits first
// keeps a long wait from overflowing the product.
FuzzPc::FuzzPc(const sim::DriveConfig& drive)
    : machine(OneDriveMachine(drive)),
      console(
          NoKeys(), [this](uint32_t ms) { machine.Clock().Advance(uint64_t{ms} * 1000); },
          [](const std::string&) { std::abort(); })
{
    platform::Install(&machine, &console);
    app = std::make_unique<CHdvx>();
    app->m_cmdBase[0] = ata::kPrimaryCommandBase;
    app->m_ctlBase[0] = ata::kPrimaryControlPort;
    app->SelectDrive(0);
    if (!app->AllocBuffers(kReadBufferBytes, kWriteBufferBytes)) {
        std::abort();
    }
}

FuzzPc::~FuzzPc()
{
    // The application goes first, while the platform it was created on is still installed; the
    // machine and console members outlive this body.
    app.reset();
    platform::Install(nullptr, nullptr);
}

sim::SimDrive& FuzzPc::Drive() const { return *machine.Drives().front().drive; }

sim::DriveConfig KorvaneDrive()
{
    sim::DriveConfig config;
    config.model = "KORVANE KD50080AT";
    config.serial = "KV0A1B2C3D";
    config.firmware = "KD5.10";
    return config;
}

}  // namespace fuzz
