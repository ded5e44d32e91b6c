/*
 * Runs the menu loop: it allocates buffers and the drive list, surveys the controllers once, then
 * shows the list, takes a choice and tests or refuses that drive until the user confirms quitting.
 * list.selected is also the index into m_driveTable. Only a failed allocation gives a non-zero
 * result.
 */
#include "app/configuration_list.h"
#include "app/run_limits.h"

namespace {

constexpr uint8_t kNormalEnd = 0;
constexpr uint8_t kNoMemory = 1;
constexpr uint16_t kPositionsPerController = 4;

}  // namespace

uint8_t CHdvx::RunInteractive()
{
    if (!ShowDisclaimer()) {
        return kNormalEnd;
    }
    if (!AllocBuffers(runlimits::kReadBufferBytes, runlimits::kWriteBufferBytes)) {
        return kNoMemory;
    }
    m_controllerCount = ScanControllers();
    ConfigurationList list;
    // Two controllers give 4 * 2 = 8 slots.
    list.slotCount = static_cast<uint16_t>(kPositionsPerController * m_controllerCount);
    if (!AllocConfiguration(list)) {
        FreeBuffers();
        return kNoMemory;
    }

    SurveyDrives(list);
    if (list.makerCount == 0 && list.otherSupplierCount == 0) {
        ShowNoDriveWarning();
        FreeConfiguration(list);
        return kNormalEnd;
    }

    const uint8_t wide = m_controllerCount >= 2 ? 1 : 0;
    for (;;) {
        RefreshListLine(list);
        list.selected = 0;
        // RecordResult reads m_badBlockWarning and FailureDetail reads m_failClass, so values left
        // by the previous drive would distort the next result.
        m_failClass = 0;
        m_badBlockWarning = 0;
        m_userAbort = 0;
        m_compMinutes = 0;
        ShowConfigurationScreen(list);
        list.selected = configlist::ChooseDrive(list, wide);
        if (list.selected == configlist::kNoSelection) {
            if (ConfirmQuit()) {
                FreeConfiguration(list);
                return kNormalEnd;
            }
            continue;
        }
        const uint8_t kind = m_driveTable[list.selected].kind;
        if (kind == configlist::kKindSupported) {
            TestSelectedDrive(list.selected);
        } else {
            RefuseDrive(kind);
        }
    }
}
