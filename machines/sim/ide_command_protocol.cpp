#include "machines/sim/ide_command_protocol.h"

#include "machines/sim/sim_command_table.h"

namespace sim {
namespace {

AtaTransfer SmartTransfer(const AtaCmdRegs& regs)
{
    switch (regs.feature) {
    case ata::kSmartReadData:
    case ata::kSmartReadThresholds:
        return {.sectors = 1, .direction = AtaDirection::kIn};
    case ata::kSmartReadLog:
        return {.sectors = CommandSectorCount(regs, false), .direction = AtaDirection::kIn};
    case ata::kSmartWriteLog:
        return {.sectors = CommandSectorCount(regs, false), .direction = AtaDirection::kOut};
    default:
        return {};
    }
}

AtaTransfer TransferOf(const CommandRow& row, const AtaCmdRegs& regs)
{
    switch (row.count) {
    case CountRule::kBySmartSubcommand:
        return SmartTransfer(regs);
    case CountRule::kOne:
        return {.sectors = 1, .direction = row.direction, .ext = row.ext};
    case CountRule::kCountRegister:
        return {.sectors = CommandSectorCount(regs, row.ext), .direction = row.direction, .ext = row.ext};
    case CountRule::kZero:
        break;
    }
    return {.sectors = 0, .direction = row.direction, .ext = row.ext};
}

}  // namespace

AtaTransfer CommandTransfer(const AtaCmdRegs& regs)
{
    const CommandRow* row = FindCommandRow(regs.command);
    return row != nullptr ? TransferOf(*row, regs) : AtaTransfer{};
}

// A host issues the same opcode command after command, and a command keeps
// the row of the one before it until decoded: the table is searched only
// when the opcode changes.
void DecodeCommand(AtaCommand& command)
{
    const AtaCmdRegs& regs = command.regs;
    const CommandRow* row = command.row;
    if (row == nullptr || row->opcode != regs.command) {
        row = FindCommandRow(regs.command);
        command.row = row;
    }
    if (row == nullptr) {
        command.transfer = {};
        command.lba = 0;
        command.sectorCount = 0;
        return;
    }
    command.transfer = TransferOf(*row, regs);
    command.lba = CommandLba(regs, row->ext);
    command.sectorCount = CommandSectorCount(regs, row->ext);
}

uint32_t CommandSectorCount(const AtaCmdRegs& regs, bool ext)
{
    if (ext) {
        const uint32_t count = static_cast<uint32_t>(regs.countHob) << 8 | regs.count;
        return count == 0 ? 65536 : count;
    }
    return regs.count == 0 ? 256 : regs.count;
}

uint64_t CommandLba(const AtaCmdRegs& regs, bool ext)
{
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
