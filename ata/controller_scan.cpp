/*
 * Searches the PCI BIOS for mass-storage controllers one class code at a time, gives each a port
 * mode from its configuration IDs, and derives the command and control ports of its two channels
 * from that mode. The port functions read the rows of g_controllers, so ScanPciControllers has to
 * fill them first. CAta::ScanControllers keeps that order and then copies the ports into the
 * channel table.
 */
#include "ata/controller_scan.h"

#include <algorithm>
#include <iterator>

#include "ata/cata.h"
#include "ata/pci_config.h"

ControllerEntry g_controllers[ata::kMaxControllers];

namespace {

// The order decides which controllers get the lower rows, and which are recorded at all once the
// table is full. kClassOtherStorage00 has to stay last, because ScanPciControllers ends its search
// on that value and not on the array's length.
constexpr uint32_t kSearchOrder[] = {
    ata::kClassIdeCompat,      ata::kClassIdeCompatMaster, ata::kClassIdeProgrammable,
    ata::kClassIdeNative,      ata::kClassSataAhci,        ata::kClassRaid,
    ata::kClassOtherStorage01, ata::kClassOtherStorage00,
};

// Channels that fit in CAta's table: two per controller.
constexpr uint16_t kTableControllers = ata::kChannelCount / 2;

uint8_t PortMode(uint16_t vendor, uint8_t baseClass, uint8_t subclass, uint8_t progIf)
{
    if (baseClass != ata::kClassMassStorage) return ata::kPortModeLegacy;
    const bool intel = vendor == ata::kVendorIntel;
    // Every bit of the mask must be set here, so a controller with only part of them stays legacy;
    // for SATA below, one bit of its mask is enough.
    if (intel && subclass == ata::kSubclassIde &&
        (progIf & ata::kProgIfIdeNativeBoth) == ata::kProgIfIdeNativeBoth) {
        return ata::kPortModeIntelIdeNative;
    }
    if (intel && subclass == ata::kSubclassSata && (progIf & ata::kProgIfSataBarMask) != 0) {
        return ata::kPortModeIntelSata;
    }
    if (!intel && subclass == ata::kSubclassOtherStorage) return ata::kPortModeOtherStorage;
    return ata::kPortModeLegacy;
}

uint16_t ReadBar(uint16_t index, uint8_t reg)
{
    // PciReadConfigDword leaves the value alone when it refuses a register, so the 0 is what a
    // refused read yields. Only the low 16 bits are returned, the width of an x86 port address.
    uint32_t bar = 0;
    PciReadConfigDword(g_controllers[index].busDevFn, reg, bar);
    return static_cast<uint16_t>(bar);
}

bool UsesBars(uint16_t index) { return g_controllers[index].portMode != ata::kPortModeLegacy; }

uint16_t CommandBase(uint16_t index, uint8_t barReg, uint16_t legacyPort)
{
    if (!UsesBars(index)) return legacyPort;
    return ReadBar(index, barReg) & ata::kBarCommandMask;
}

uint16_t ControlPort(uint16_t index, uint8_t barReg, uint16_t legacyPort)
{
    if (!UsesBars(index)) return legacyPort;
    // The low bits of an I/O BAR are flags and not address, so they are masked off before the
    // offset is added.
    return (ReadBar(index, barReg) & ata::kBarControlMask) + ata::kControlPortOffset;
}

}  // namespace

uint16_t ScanPciControllers()
{
    for (ControllerEntry& entry : g_controllers) entry.busDevFn = 0;
    const uint32_t* classCode = std::begin(kSearchOrder);
    uint16_t index = 0;
    uint16_t count = 0;
    // index counts the finds within one class code, count the rows filled over all of them. If the
    // first class has two controllers, indexes 0 and 1 fill rows 0 and 1, index 2 fails, and the
    // next class starts at index 0 and fills row 2.
    while (count < ata::kMaxControllers) {
        uint16_t busDevFn = 0;
        if (PciFindClass(*classCode, index, busDevFn) == ata::kPciSuccessful) {
            g_controllers[count].busDevFn = busDevFn;
            // Classification reads configuration space through entry.busDevFn, so the address must
            // be stored first.
            ClassifyController(g_controllers[count]);
            ++count;
            ++index;
        } else {
            // Tested before the pointer moves on, so that it never leaves kSearchOrder.
            if (*classCode == ata::kClassOtherStorage00) return count;
            ++classCode;
            index = 0;
        }
    }
    return count;
}

// Every row is decided afresh, so a scan repeated in the same run does not
// keep a mode from an earlier one.
void ClassifyController(ControllerEntry& entry)
{
    uint16_t vendor = 0;
    uint8_t progIf = 0;
    uint8_t subclass = 0;
    uint8_t baseClass = 0;
    PciReadConfigWord(entry.busDevFn, ata::kPciRegVendorId, vendor);
    PciReadConfigByte(entry.busDevFn, ata::kPciRegProgIf, progIf);
    PciReadConfigByte(entry.busDevFn, ata::kPciRegSubclass, subclass);
    PciReadConfigByte(entry.busDevFn, ata::kPciRegBaseClass, baseClass);
    entry.portMode = PortMode(vendor, baseClass, subclass, progIf);
}

uint16_t PrimaryCommandBase(uint16_t index)
{
    return CommandBase(index, ata::kPciRegBar0, ata::kPrimaryCommandBase);
}

uint16_t PrimaryControlPort(uint16_t index)
{
    return ControlPort(index, ata::kPciRegBar1, ata::kPrimaryControlPort);
}

uint16_t SecondaryCommandBase(uint16_t index)
{
    return CommandBase(index, ata::kPciRegBar2, ata::kSecondaryCommandBase);
}

uint16_t SecondaryControlPort(uint16_t index)
{
    return ControlPort(index, ata::kPciRegBar3, ata::kSecondaryControlPort);
}

// The channel table holds four controllers. Those found beyond them stay in
// g_controllers but get no channel, and the count returned is the number of
// controllers whose drive positions can be addressed, so that a survey of
// four positions per controller never reaches past the table.
uint16_t CAta::ScanControllers()
{
    const uint16_t found = ScanPciControllers();
    const uint16_t usable = std::min(found, kTableControllers);
    // Clearing both arrays first leaves 0 in the channels without a controller, even when an
    // earlier scan had found more.
    std::fill(std::begin(m_cmdBase), std::end(m_cmdBase), uint16_t{0});
    std::fill(std::begin(m_ctlBase), std::end(m_ctlBase), uint16_t{0});
    for (uint16_t i = 0; i < usable; ++i) {
        // Controller i owns channels 2i (primary) and 2i + 1 (secondary): controller 3 fills
        // entries 6 and 7.
        m_cmdBase[2 * i] = PrimaryCommandBase(i);
        m_ctlBase[2 * i] = PrimaryControlPort(i);
        m_cmdBase[2 * i + 1] = SecondaryCommandBase(i);
        m_ctlBase[2 * i + 1] = SecondaryControlPort(i);
    }
    return usable;
}
