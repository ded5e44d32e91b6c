#include "machines/sat/sat_board.h"

namespace sat {
namespace {

constexpr uint16_t kIntelVendor = 0x8086;
constexpr uint16_t kPiix3Ide = 0x7010;
constexpr uint16_t kPiix4Ide = 0x7111;
// The legacy controller sits where a PC's PIIX does (00:01.1), the native
// ones on the following device numbers.
constexpr uint8_t kLegacyDevice = 0x01;
constexpr uint8_t kLegacyFunction = 0x01;
constexpr uint8_t kFirstNativeDevice = 0x04;
// Native channel ports: a 0x40 block per controller, primary command block,
// primary control block, secondary command block, secondary control block.
constexpr uint32_t kNativePortBase = 0xC000;
constexpr uint32_t kNativeBlockPorts = 0x40;
constexpr uint32_t kBarStride = 0x10;
// The direct machine reports this DOS version, so both run HDVX alike.
constexpr platform::DosVersion kDosVersion{7, 10};

sim::ControllerDescription LegacyController()
{
    sim::ControllerDescription controller;
    controller.kind = "legacy-ide";
    controller.pci.vendorId = kIntelVendor;
    controller.pci.deviceId = kPiix3Ide;
    controller.pci.classCode = sim::ata::kClassIdeCompatMaster;
    controller.pci.device = kLegacyDevice;
    controller.pci.function = kLegacyFunction;
    controller.decode = sim::ChannelDecode::kLegacy;
    return controller;
}

sim::ControllerDescription NativeController(std::size_t nativeIndex)
{
    sim::ControllerDescription controller;
    controller.kind = "native-ide";
    controller.pci.vendorId = kIntelVendor;
    controller.pci.deviceId = kPiix4Ide;
    controller.pci.classCode = sim::ata::kClassIdeNative;
    controller.pci.device = static_cast<uint8_t>(kFirstNativeDevice + nativeIndex);
    const uint32_t base = kNativePortBase + static_cast<uint32_t>(nativeIndex) * kNativeBlockPorts;
    for (std::size_t bar = 0; bar < sim::kPciBarCount; ++bar) {
        controller.pci.bars[bar] =
            (base + static_cast<uint32_t>(bar) * kBarStride) | sim::kPciBarIoSpace;
    }
    controller.decode = sim::ChannelDecode::kBars;
    return controller;
}

}  // namespace

sim::MachineDescription SatBoard(std::size_t deviceCount)
{
    sim::MachineDescription board;
    board.summary = "drives reached through SCSI/ATA translation";
    board.dosVersion = kDosVersion;
    board.controllers.push_back(LegacyController());
    for (std::size_t first = kPositionsPerController; first < deviceCount;
         first += kPositionsPerController) {
        board.controllers.push_back(NativeController(first / kPositionsPerController - 1));
    }
    return board;
}

sim::DrivePlace SatPlace(std::size_t position)
{
    return sim::DrivePlace{static_cast<int>(position / kPositionsPerController),
                           static_cast<int>(position % kPositionsPerController / 2),
                           static_cast<int>(position % 2)};
}

}  // namespace sat
