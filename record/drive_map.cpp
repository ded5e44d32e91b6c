#include "app/chdvx.h"

namespace {

// Four-bit states of a drive position in the record's drive map.
constexpr uint16_t kPositionEmpty = 0;
constexpr uint16_t kPositionPresent = 1;
constexpr uint16_t kPositionTested = 10;
constexpr uint16_t kMapUnknown = 15;

constexpr uint8_t kKindSupported = 0;
constexpr uint8_t kKindOtherSupplier = 1;
constexpr int kMappedPositions = 4;

uint16_t PositionState(const DriveRecord& drive)
{
    if (drive.kind != kKindSupported && drive.kind != kKindOtherSupplier) {
        return kPositionEmpty;
    }
    return drive.tested == 1 ? kPositionTested : kPositionPresent;
}

}  // namespace

void CHdvx::ComputeDriveMap()
{
    // The map describes the four legacy positions only; any other layout is
    // recorded as unknown.
    const bool legacyOnly = m_driveTable != nullptr && m_controllerCount == 1 &&
                            m_cmdBase[0] == ata::kPrimaryCommandBase &&
                            m_cmdBase[1] == ata::kSecondaryCommandBase;
    uint16_t map = 0;
    for (int position = 0; position < kMappedPositions; ++position) {
        const uint16_t state = legacyOnly ? PositionState(m_driveTable[position]) : kMapUnknown;
        map = static_cast<uint16_t>(map << 4 | state);
    }
    m_driveMap = map;
}
