/*
 * Passes class searches to the platform's PCI BIOS service, but reads configuration space directly
 * through the address and data ports. Each read first writes the address port and then reads the
 * data port, so no other configuration access may come between the two.
 */
#include "ata/pci_config.h"

#include "ata/ata_regs.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kDwordAlignMask = 0xFC;
constexpr uint8_t kByteInDwordMask = 0x03;
constexpr uint8_t kLastWordOffset = 2;

// The address port is left as written.
uint16_t SelectConfigRegister(uint16_t busDevFn, uint8_t reg)
{
    // The address port takes a doubleword boundary, and the offset within it moves to the data
    // port: register 0x0A is selected as 0x08 and read at the data port plus 2.
    platform::OutDword(ata::kPciConfigAddress,
                       ata::kPciConfigEnable | (uint32_t{busDevFn} << 8) | (reg & kDwordAlignMask));
    return ata::kPciConfigData + (reg & kByteInDwordMask);
}

}  // namespace

uint8_t PciFindClass(uint32_t classCode, uint16_t index, uint16_t& busDevFn)
{
    const platform::PciFindResult result = platform::PciFindClass(classCode, index);
    if (result.status == ata::kPciSuccessful) busDevFn = result.busDevFn;
    return result.status;
}

uint8_t PciReadConfigByte(uint16_t busDevFn, uint8_t reg, uint8_t& value)
{
    value = platform::InByte(SelectConfigRegister(busDevFn, reg));
    return ata::kPciSuccessful;
}

uint8_t PciReadConfigWord(uint16_t busDevFn, uint8_t reg, uint16_t& value)
{
    // Offsets 0 to 2 pass, since both bytes then lie in the selected doubleword.
    if ((reg & kByteInDwordMask) > kLastWordOffset) return ata::kPciBadRegisterNumber;
    value = platform::InWord(SelectConfigRegister(busDevFn, reg));
    return ata::kPciSuccessful;
}

uint8_t PciReadConfigDword(uint16_t busDevFn, uint8_t reg, uint32_t& value)
{
    if ((reg & kByteInDwordMask) != 0) return ata::kPciBadRegisterNumber;
    value = platform::InDword(SelectConfigRegister(busDevFn, reg));
    return ata::kPciSuccessful;
}
