/*
 * Finds an opcode's row by a single array access. The rows are constant data, and an index over
 * all 256 opcodes is derived from them at compile time, so the two cannot drift apart. SimDrive
 * runs a row's admit check before it accepts the command and the handler when it completes it.
 */
#include "machines/sim/sim_command_table.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "machines/sim/sim_drive.h"

namespace sim {

// A friend of SimDrive: the rows name its private admit checks and handlers.
const CommandRow* FindCommandRow(uint8_t opcode)
{
    using enum AtaDirection;
    using enum CountRule;
    using D = SimDrive;
    // The plain and the Ext form of a command share check and handler; the ext flag alone selects
    // the address limit. A null admit check means that only the refusals common to all commands
    // apply.
    static constexpr CommandRow kTable[] = {
        {ata::kCmdReadSectors, kIn, kCountRegister, false, false, &D::AdmitMedia, &D::CmdReadSectors},
        {ata::kCmdReadSectorsExt, kIn, kCountRegister, true, false, &D::AdmitMedia, &D::CmdReadSectors},
        {ata::kCmdWriteSectors, kOut, kCountRegister, false, false, &D::AdmitMedia, &D::CmdWriteSectors},
        {ata::kCmdWriteSectorsExt, kOut, kCountRegister, true, false, &D::AdmitMedia,
         &D::CmdWriteSectors},
        {ata::kCmdReadVerify, kNone, kZero, false, false, &D::AdmitMedia, &D::CmdReadVerify},
        {ata::kCmdReadVerifyExt, kNone, kZero, true, false, &D::AdmitMedia, &D::CmdReadVerify},
        {ata::kCmdSeek, kNone, kZero, false, true, &D::AdmitMedia, &D::CmdSeek},
        {ata::kCmdSmart, kNone, kBySmartSubcommand, false, false, &D::AdmitSmart, &D::CmdSmart},
        {ata::kCmdReadBuffer, kIn, kOne, false, false, nullptr, &D::CmdReadBuffer},
        {ata::kCmdWriteBuffer, kOut, kOne, false, false, nullptr, &D::CmdWriteBuffer},
        {ata::kCmdIdentify, kIn, kOne, false, false, nullptr, &D::CmdIdentify},
        {ata::kCmdSetFeatures, kNone, kZero, false, false, &D::AdmitSetFeatures, &D::CmdSetFeatures},
        {ata::kCmdErrorInfo, kIn, kOne, false, false, &D::AdmitErrorInfo, &D::CmdErrorInfo},
    };
    // Row 0 is a real row, so the marker has to be a number no row reaches: the table must stay
    // shorter than 255 rows.
    static constexpr uint8_t kNoRow = 0xFF;
    static constexpr std::array<uint8_t, 256> kRowByOpcode = [] {
        std::array<uint8_t, 256> rows{};
        rows.fill(kNoRow);
        for (std::size_t i = 0; i < std::size(kTable); ++i) {
            // With two rows for one opcode, the later one would win.
            rows[kTable[i].opcode] = static_cast<uint8_t>(i);
        }
        return rows;
    }();
    const uint8_t row = kRowByOpcode[opcode];
    return row == kNoRow ? nullptr : &kTable[row];
}

}  // namespace sim
