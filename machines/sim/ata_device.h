// The device behind a position of an IDE channel: one task file in, one task
// file out, with the data of the command's PIO phase.
//
// The channel owns the register-level protocol (BSY, DRQ, blocks, HOB, SRST);
// a device only executes whole commands. Per command the channel
//   1. latches the registers when the command register is written and
//      decodes the command once (ide_command_protocol.h): its row of the
//      command table, its data phase, its address and sector count,
//   2. calls Start: a device that ends the command at once (refused, hung,
//      no data phase) returns its completion, otherwise nothing,
//   3. data-out: collects every block the host writes, then calls Complete
//      with them; non-data and data-in: calls Complete at once, and a
//      data-in device either sizes the data vector (it may come holding an
//      earlier command's blocks) and fills it with the blocks it delivers,
//      or names in its completion a block source that makes each block as
//      the host comes to read it (fewer blocks than asked, either way, end
//      the transfer early, with the completion's status after the last
//      delivered block),
//   4. keeps BSY for the completion's busy time (data-in: before the first
//      block; others: before the final status) and then posts the
//      completion's registers.
// A pass-through device (SG_IO ATA PASS-THROUGH) fits the same shape: Start
// returns nothing and Complete issues the command with all of its data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machines/sim/ata_task_file.h"

namespace sim {

enum class AtaDirection : uint8_t { kNone, kIn, kOut };

// The data phase of a command as the host side sees it. Eight bytes, the
// count first: it comes back from CommandTransfer in one register instead of
// bytes stored apart and read back whole, a stall on every command.
struct AtaTransfer {
    uint32_t sectors = 0;  // 512-byte blocks, one DRQ each
    AtaDirection direction = AtaDirection::kNone;
    bool ext = false;  // 48-bit command: the HOB bytes belong to it
};

struct CommandRow;

struct AtaCommand {
    // Current bytes and their HOB twins as the registers held them when the
    // command was written; devCtl is the device control register then.
    AtaCmdRegs regs;
    AtaTransfer transfer;
    // Decoded with the transfer, so that a device starting and completing
    // the command looks up and decodes nothing again: the command's row
    // (nullptr for an opcode the table does not know) and, for a known
    // opcode, the LBA and the sector count the registers give.
    const CommandRow* row = nullptr;
    uint64_t lba = 0;
    uint32_t sectorCount = 0;
};

// Data-in blocks made when the host comes to read them, straight into its
// buffer when it reads a whole block at once: a run of the seek test reads
// 64,000 sectors, and laying each out first to copy it again cost as much
// as the rest of its read.
class AtaBlockSource {
public:
    // block: 0 for the command's first. Asked at most once for each block,
    // in order, only while the command's data phase lasts (the device's next
    // command or reset ends it); dst holds 512 bytes.
    virtual void FillBlock(uint32_t block, uint8_t* dst) = 0;

protected:
    ~AtaBlockSource() = default;
};

struct AtaCompletion {
    // What the device leaves in the task file: count, LBA (with HOB twins),
    // device, error and status (DRDY, DF, DSC, ERR; the channel adds BSY and
    // DRQ). altStatus is not used.
    AtaRetRegs regs;
    uint64_t busyMicros = 0;
    bool hangs = false;              // BSY never clears
    bool drqAfterLastBlock = false;  // DRQ stays set after the final status
    // Data-in from a source in place of the data vector: its blocks
    // 0 .. sourceBlocks - 1.
    AtaBlockSource* blockSource = nullptr;
    uint32_t sourceBlocks = 0;
};

class AtaDevice {
public:
    virtual ~AtaDevice() = default;

    // Power-on or software reset: signature registers, status and error
    // (diagnostic code) after the busy time.
    virtual AtaCompletion Reset() = 0;

    virtual std::optional<AtaCompletion> Start(const AtaCommand& command) = 0;

    // data: data-out blocks in; data-in blocks out (the device sizes it and
    // writes every byte it delivers), unless the completion names a block
    // source.
    virtual AtaCompletion Complete(const AtaCommand& command, std::vector<uint8_t>& data) = 0;
};

}  // namespace sim
