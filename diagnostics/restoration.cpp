/*
 * Overwrites the recorded bad blocks with zeros, one sector each, and reads each sector back to
 * confirm it while a bar fills on the screen. RestoreBadBlocks turns look-ahead and the write
 * cache off, gets each address from m_returnedRegs through BlockLba, and turns both features on
 * again after the last block. A failed command or a mismatch ends the run at once with 0.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/chdvx.h"
#include "platform/run_observer.h"
#include "record/test_record.h"
#include "ui/drawing.h"

namespace {

constexpr uint8_t kBarColumn = 20;
constexpr uint8_t kBarRow = 14;
constexpr uint8_t kBarCells = 40;
constexpr uint8_t kBoxTextAttr = 0x70;
constexpr uint8_t kBarAttr = 0x72;
constexpr uint8_t kSegmentAttr = 0x22;
constexpr uint8_t kHintAttr = 0x74;

// Segment widths for one to four blocks; more blocks share the bar evenly.
constexpr uint8_t kSegmentWidths[] = {39, 20, 12, 10};

// blocks must be at least 1, since 0 would index before the table; the one caller sits in a loop
// that runs only when there is a block. Five blocks get 40 / 5 = 8 cells each; six get 6 and leave
// the last 4 cells shaded.
uint8_t SegmentWidth(uint8_t blocks)
{
    if (blocks <= std::size(kSegmentWidths)) {
        return kSegmentWidths[blocks - 1];
    }
    return static_cast<uint8_t>(kBarCells / blocks);
}

void DrawRestorationScreen()
{
    CDispCtl::DrawWindow(1, 6, 80, 20, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 0,
                         drawing::kLightBlue);
    CDispCtl::DrawWindow(1, 25, 80, 1, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 1,
                         drawing::kLightGrey);
    CDispCtl::DrawWindow(10, 11, 60, 6, drawing::kLightGrey, kFrameSingle, drawing::kBlack, 0, 0,
                         nullptr, kEdgeNone, 1, drawing::kLightGrey);
    CDispCtl::SetTextAttr(kBoxTextAttr);
    CDispCtl::MoveCursor(17, 13);
    CDispCtl::PutString("Currently restoring Bad Blocks in the HDD.....");
    for (uint8_t i = 0; i < kBarCells; ++i) {
        CDispCtl::PutCell(static_cast<uint8_t>(kBarColumn + i), kBarRow, drawing::kShade, kBarAttr);
    }
    CDispCtl::MoveCursor(17, kBarRow);
    CDispCtl::PutString("0%");
    CDispCtl::MoveCursor(61, kBarRow);
    CDispCtl::PutString("100%");
    CDispCtl::SetTextAttr(kHintAttr);
    CDispCtl::MoveCursor(2, 25);
    CDispCtl::PutString("Please wait for a moment.");
}

void PaintSegment(uint8_t index, uint8_t width)
{
    const uint8_t first = static_cast<uint8_t>(kBarColumn + index * width);
    for (uint8_t i = 0; i < width; ++i) {
        CDispCtl::PutCell(static_cast<uint8_t>(first + i), kBarRow, drawing::kBlank, kSegmentAttr);
    }
}

// The block's address as the drive returned it for the failed command.
uint32_t BlockLba(const RegSnapshot& returned, uint8_t lba48)
{
    const uint8_t* r = returned.bytes;
    constexpr uint8_t kDeviceLbaBits = 0x0F;
    // Bits 24 to 31 come from the high-order LBA low byte under LBA48, otherwise from the device
    // register without its mode and drive-select bits. A 28-bit return of device 0xE1, high 0x23,
    // mid 0x45 and low 0x67 gives 0x01234567.
    const uint32_t top = lba48 ? r[record::kSnapLbaLowHob] : r[record::kSnapDevice] & kDeviceLbaBits;
    return top << 24 | uint32_t{r[record::kSnapLbaHigh]} << 16 | uint32_t{r[record::kSnapLbaMid]} << 8 |
           r[record::kSnapLbaLow];
}

}  // namespace

uint8_t CHdvx::RestoreBadBlocks()
{
    DrawRestorationScreen();
    // With its write cache on, a drive may report a write complete before the data is on the
    // medium.
    if (!SetFeature(ata::kFeatureDisableLookAhead, 0) ||
        !SetFeature(ata::kFeatureDisableWriteCache, 0)) {
        return 0;
    }
    const uint8_t writeCommand = m_lba48 ? ata::kCmdWriteSectorsExt : ata::kCmdWriteSectors;
    const uint8_t readCommand = m_lba48 ? ata::kCmdReadSectorsExt : ata::kCmdReadSectors;
    // Only entries that the list really holds are rewritten.
    const uint8_t blocks =
        std::min({m_badBlockCount, m_snapshotCount, static_cast<uint8_t>(record::kMaxBadBlockEntries)});
    for (uint8_t k = 0; k < blocks; ++k) {
        SetLbaCommand(writeCommand, BlockLba(m_returnedRegs[k], m_lba48), 1);
        std::memset(m_writeBuf, 0, ata::kSectorBytes);
        if (!IssueLbaCommand(kProtocolPioOut)) {
            return 0;
        }
        // Only the command byte changes, so the read uses the address and count that SetLbaCommand
        // loaded for the write.
        m_cmdRegs.command = readCommand;
        if (!IssueLbaCommand(kProtocolPioIn) || CompareBuffers(0, 0, ata::kSectorBytes) != 0) {
            return 0;
        }
        PaintSegment(k, SegmentWidth(blocks));
        // Set only after the read-back matched; blocks restored before a later failure keep their
        // mark.
        m_returnedRegs[k].bytes[record::kSnapRestored] = 1;
        platform::Observer().BadBlockRestored(k);
    }
    return SetFeature(ata::kFeatureEnableLookAhead, 0) && SetFeature(ata::kFeatureEnableWriteCache, 0)
               ? 1
               : 0;
}
