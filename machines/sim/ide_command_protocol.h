// The host side's view of a command: which data phase it has, how many
// 512-byte blocks it moves and whether it is a 48-bit command, read from the
// command's row (sim_command_table.h). Both the channel (to run the data
// phase) and a drive model (to read the counts and addresses of a command)
// use it.
#pragma once

#include <cstdint>

#include "machines/sim/ata_device.h"
#include "machines/sim/ata_task_file.h"

namespace sim {

AtaTransfer CommandTransfer(const AtaCmdRegs& regs);

// The row, transfer, LBA and sector count of the command its registers hold.
void DecodeCommand(AtaCommand& command);

// Sector count of the count register(s): 0 means 256, or 65536 for ext.
uint32_t CommandSectorCount(const AtaCmdRegs& regs, bool ext);

// LBA of the registers: 28 bits (device bits 3-0 on top) or 48 bits.
uint64_t CommandLba(const AtaCmdRegs& regs, bool ext);

}  // namespace sim
