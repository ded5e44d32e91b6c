#include "machines/sim/ide_command_protocol.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace sim {
namespace {

enum class CountRule : uint8_t { kNone, kOne, kCountRegister };

struct ProtocolRow {
    uint8_t opcode;
    AtaDirection direction;
    CountRule count;
    bool ext;
};

constexpr ProtocolRow kProtocolTable[] = {
    {ata::kCmdReadSectors, AtaDirection::kIn, CountRule::kCountRegister, false},
    {ata::kCmdReadSectorsExt, AtaDirection::kIn, CountRule::kCountRegister, true},
    {ata::kCmdWriteSectors, AtaDirection::kOut, CountRule::kCountRegister, false},
    {ata::kCmdWriteSectorsExt, AtaDirection::kOut, CountRule::kCountRegister, true},
    {ata::kCmdReadVerify, AtaDirection::kNone, CountRule::kNone, false},
    {ata::kCmdReadVerifyExt, AtaDirection::kNone, CountRule::kNone, true},
    {ata::kCmdReadBuffer, AtaDirection::kIn, CountRule::kOne, false},
    {ata::kCmdWriteBuffer, AtaDirection::kOut, CountRule::kOne, false},
    {ata::kCmdIdentify, AtaDirection::kIn, CountRule::kOne, false},
    {ata::kCmdErrorInfo, AtaDirection::kIn, CountRule::kOne, false},
};

AtaTransfer SmartTransfer(const AtaCmdRegs& regs) {
    switch (regs.feature) {
    case ata::kSmartReadData:
    case ata::kSmartReadThresholds:
        return {AtaDirection::kIn, 1, false};
    case ata::kSmartReadLog:
        return {AtaDirection::kIn, CommandSectorCount(regs, false), false};
    case ata::kSmartWriteLog:
        return {AtaDirection::kOut, CommandSectorCount(regs, false), false};
    default:
        return {};
    }
}

constexpr uint8_t kNoRow = 0xFF;

constexpr std::array<uint8_t, 256> kRowByOpcode = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kNoRow);
    for (std::size_t i = 0; i < std::size(kProtocolTable); ++i) {
        table[kProtocolTable[i].opcode] = static_cast<uint8_t>(i);
    }
    return table;
}();

const ProtocolRow* FindRow(uint8_t opcode) {
    const uint8_t row = kRowByOpcode[opcode];
    return row == kNoRow ? nullptr : &kProtocolTable[row];
}

}  // namespace

AtaTransfer CommandTransfer(const AtaCmdRegs& regs) {
    if (regs.command == ata::kCmdSmart) {
        return SmartTransfer(regs);
    }
    const ProtocolRow* row = FindRow(regs.command);
    if (row == nullptr) {
        return {};
    }
    switch (row->count) {
    case CountRule::kOne:
        return {row->direction, 1, row->ext};
    case CountRule::kCountRegister:
        return {row->direction, CommandSectorCount(regs, row->ext), row->ext};
    case CountRule::kNone:
        break;
    }
    return {row->direction, 0, row->ext};
}

uint32_t CommandSectorCount(const AtaCmdRegs& regs, bool ext) {
    if (ext) {
        const uint32_t count = static_cast<uint32_t>(regs.countHob) << 8 | regs.count;
        return count == 0 ? 65536 : count;
    }
    return regs.count == 0 ? 256 : regs.count;
}

uint64_t CommandLba(const AtaCmdRegs& regs, bool ext) {
    const uint64_t low24 = static_cast<uint64_t>(regs.lbaHigh) << 16 |
                           static_cast<uint64_t>(regs.lbaMid) << 8 | regs.lbaLow;
    if (ext) {
        return static_cast<uint64_t>(regs.lbaHighHob) << 40 |
               static_cast<uint64_t>(regs.lbaMidHob) << 32 |
               static_cast<uint64_t>(regs.lbaLowHob) << 24 | low24;
    }
    return static_cast<uint64_t>(regs.device & 0x0F) << 24 | low24;
}

}  // namespace sim
