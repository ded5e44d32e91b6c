/*
 * Finds out which drives are connected and fills the drive table and list lines for the
 * interactive mode. AllocConfiguration must succeed first; SurveyDrives then goes through the
 * positions in order, with ProbeDrive leaving the identification in the CHdvx members and
 * EnterDrive copying it into the table before the next probe overwrites it. FreeConfiguration
 * releases the table, lines and entries, together with the test buffers. A separate screen
 * explains what to check when no drive was found.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/configuration_list.h"
#include "app/observed_drive.h"
#include "app/run_limits.h"
#include "app/screen_parts.h"
#include "platform/platform.h"
#include "ui/drawing.h"

namespace {

constexpr uint8_t kTrackFirstColumn = 20;
constexpr uint8_t kTrackCells = 40;
constexpr uint8_t kTrackRow = 14;
// 100 percent over 40 cells.
constexpr double kPercentPerCell = 2.5;

constexpr uint8_t kWarningColumn = 13;

struct WarningLine {
    uint8_t row;
    uint8_t attribute;
    const char* text;
};

constexpr WarningLine kNoDriveLines[] = {
    {7, screen::kBlackOnGrey, "No Hard Disk Drive has been identified in your system."},
    {8, screen::kBlackOnGrey, "The following are the possible causes:"},
    {9, screen::kRedOnGrey, "- HDD POWER CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
    {10, screen::kBlueOnGrey, "  (After turning off the power to the system, please"},
    {11, screen::kBlueOnGrey, "   check the HDD power cable.)"},
    {12, screen::kRedOnGrey, "- HDD INTERFACE CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
    {13, screen::kBlueOnGrey, "  (After turning off the power to the system, please"},
    {14, screen::kBlueOnGrey, "   check the HDD interface cable.)"},
    {15, screen::kRedOnGrey, "- HDD MASTER-SLAVE SETTING IS INCORRECT"},
    {16, screen::kBlueOnGrey, "  (After turning off the power to the system, please"},
    {17, screen::kBlueOnGrey, "   confirm the appropriate jumper setting for the HDD."},
    {19, screen::kBlackOnGrey, "Please power down your PC system, check the above items,"},
    {20, screen::kBlackOnGrey, "and then restart the program."},
    {21, screen::kBlackOnGrey, "If after checking the possible causes, the problem still"},
    {22, screen::kBlackOnGrey, "persists, it is possible that the HDD itself is faulty."},
};

template <typename T>
T* AllocArray(std::size_t count)
{
    return static_cast<T*>(platform::Allocate(count * sizeof(T)));
}

void PaintSurveyProgress(uint16_t probed, uint16_t slotCount)
{
    // Rounds down twice. One of three positions gives 33 percent and 33 / 2.5 = 13 cells; one of
    // four gives 25 percent and 10 cells. The slot count must not be zero, which holds because the
    // survey loop is the caller.
    const int percent = static_cast<int>(static_cast<double>(probed) / slotCount * 100.0);
    const int cells = std::min(static_cast<int>(percent / kPercentPerCell), int{kTrackCells});
    for (int i = 0; i < cells; ++i) {
        CDispCtl::PutCell(static_cast<uint8_t>(kTrackFirstColumn + i), kTrackRow, drawing::kBlank,
                          screen::kGreenOnGreen);
    }
}

// Takes both arrays by reference with one size, so fields of different lengths do not compile.
template <std::size_t N>
void CopyString(char (&to)[N], const char (&from)[N])
{
    std::memcpy(to, from, N);
}

template <std::size_t N>
void ClearString(char (&text)[N])
{
    std::memset(text, 0, N);
}

}  // namespace

// A machine without any controller still gets a table of one entry, so that
// it reaches the no-drive screen instead of asking the heap for nothing.
uint8_t CHdvx::AllocConfiguration(ConfigurationList& list)
{
    const std::size_t slots = std::max<std::size_t>(list.slotCount, 1);
    m_driveTable = AllocArray<DriveRecord>(slots);
    if (m_driveTable == nullptr) {
        return 0;
    }
    // Raw memory has to become real records before the survey assigns to them.
    std::uninitialized_value_construct_n(m_driveTable, slots);
    list.lines = AllocArray<char[configlist::kLineSize]>(slots);
    // Each failure undoes the earlier allocations and nulls their pointers, so the caller finds
    // either a complete configuration or no part of it.
    if (list.lines == nullptr) {
        platform::Release(m_driveTable);
        m_driveTable = nullptr;
        return 0;
    }
    list.entries = AllocArray<const char*>(slots);
    if (list.entries == nullptr) {
        platform::Release(list.lines);
        list.lines = nullptr;
        platform::Release(m_driveTable);
        m_driveTable = nullptr;
        return 0;
    }
    // Counts to slotCount, not slots: with no controller the single spare entry gets no text. The
    // lines written here stay as they are for positions where no drive is found.
    for (uint16_t i = 0; i < list.slotCount; ++i) {
        configlist::WriteEmptyLine(list.lines[i], static_cast<uint8_t>(i));
        list.entries[i] = list.lines[i];
    }
    return 1;
}

void CHdvx::FreeConfiguration(ConfigurationList& list)
{
    platform::Release(m_driveTable);
    m_driveTable = nullptr;
    FreeBuffers();
    platform::Release(list.lines);
    list.lines = nullptr;
    platform::Release(list.entries);
    list.entries = nullptr;
}

void CHdvx::ShowSurveyScreen()
{
    screen::DrawDesktop(screen::kDesktopToBottom);
    screen::DrawStatusLine();
    DrawWindow(10, 11, 60, 6, drawing::kLightGrey, kFrameSingle, drawing::kBlack, 0, 0, nullptr,
               kEdgeNone, 1, drawing::kLightGrey);
    screen::WriteAt(17, 13, screen::kBlackOnGrey, "Identifying HDDs connected to your system.....");
    for (uint8_t i = 0; i < kTrackCells; ++i) {
        PutCell(static_cast<uint8_t>(kTrackFirstColumn + i), kTrackRow, drawing::kShade,
                screen::kGreenOnGrey);
    }
    screen::WriteAt(17, kTrackRow, screen::kBlackOnGrey, "0%");
    screen::WriteAt(61, kTrackRow, screen::kBlackOnGrey, "100%");
    screen::WriteAt(2, screen::kStatusRow, screen::kRedOnGrey, "Please wait for a moment.");
}

void CHdvx::SurveyDrives(ConfigurationList& list)
{
    ShowSurveyScreen();
    // The survey limit applies only while probing; the test limit is set again after the loop.
    m_timeoutSec = runlimits::kSurveyTimeoutSec;
    for (uint16_t p = 0; p < list.slotCount; ++p) {
        // Takes one waiting key per position so that typing during the survey does not pile up for
        // the next screen.
        if (PeekKey() != 0) {
            ReadKeyWord();
        }
        const auto position = static_cast<uint8_t>(p);
        DriveRecord& drive = m_driveTable[position];
        ClearString(drive.model);
        drive.tested = 0;
        // The probe runs before EnterDrive is entered, so the members it reads belong to this
        // position.
        EnterDrive(list, position, ProbeDrive(position));
        PaintSurveyProgress(static_cast<uint16_t>(p + 1), list.slotCount);
    }
    m_timeoutSec = runlimits::kTestTimeoutSec;
}

uint8_t CHdvx::ProbeDrive(uint8_t position)
{
    SelectDrive(position);
    if (!ResetAndWait() || !IdentifyOwnDrive()) {
        return 0;
    }
    // Only drives of the maker not already marked as foreign are refined. Then the result of
    // RefineFamily decides whether the drive counts as present; a drive of another supplier is
    // present as soon as it is identified.
    if (configlist::HasMakerName(m_model) && m_otherSupplier == 0) {
        return RefineFamily();
    }
    return 1;
}

// A quit confirmed right after IDENTIFY DEVICE leaves the data unparsed, and
// the members would still describe the drive identified before this one.
uint8_t CHdvx::IdentifyOwnDrive()
{
    // The flag is cleared so that, after the call, a set value can only come from this
    // identification. The earlier value is merged back below: 1 before and 0 during still ends as
    // 1.
    const uint8_t abortBefore = m_userAbort;
    m_userAbort = 0;
    const uint8_t identified = IdentifyDrive();
    if (identified && m_userAbort) {
        ParseIdentify();
    }
    m_userAbort = static_cast<uint8_t>(m_userAbort | abortBefore);
    return identified;
}

void CHdvx::EnterDrive(ConfigurationList& list, uint8_t position, uint8_t present)
{
    DriveRecord& drive = m_driveTable[position];
    // Clears the texts so that no data remains in the record, and leaves the counts and the list
    // line alone; the line still says None.
    if (!present) {
        drive.kind = configlist::kKindNoDrive;
        ClearString(drive.model);
        ClearString(drive.serial);
        ClearString(drive.firmware);
        platform::Observer().DriveFound(
            observed::DriveFacts(*this, position, platform::ObservedKind::kNoDrive));
        return;
    }
    if (!configlist::HasMakerName(m_model)) {
        drive.kind = configlist::kKindOtherSupplier;
        ++list.otherSupplierCount;
    } else {
        // An unsupported model still counts as a drive of the maker, so the number on the
        // configuration screen can be larger than the number of drives that can be tested.
        drive.kind = m_otherSupplier ? configlist::kKindUnsupportedModel : configlist::kKindSupported;
        ++list.makerCount;
    }
    CopyString(drive.model, m_model);
    CopyString(drive.serial, m_serial);
    CopyString(drive.firmware, m_firmware);
    // Uses the record, so the kind and texts must be stored first; the observer is told last for
    // the same reason.
    configlist::WriteDriveLine(list.lines[position], position, drive);
    platform::Observer().DriveFound(observed::DriveFacts(*this, position, observed::KindOf(drive.kind)));
}

void CHdvx::ShowNoDriveWarning()
{
    DrawWindow(5, 6, 72, 18, drawing::kLightGrey, kFrameSingle, drawing::kDarkGrey, 0,
               drawing::kDarkGrey, "W A R N I N G", kEdgeNone, 1, drawing::kLightGrey);
    screen::DrawStatusLine();
    for (const WarningLine& line : kNoDriveLines) {
        screen::WriteAt(kWarningColumn, line.row, line.attribute, line.text);
    }
    screen::WriteAt(2, screen::kStatusRow, screen::kRedOnGrey, "Press any key to exit.");
    // Holds the warning on screen until a key is pressed.
    WaitKey();
}
