// Loading and issuing the LBA commands of the tests in 28-bit or 48-bit
// form, and SET FEATURES.
#include "app/chdvx.h"

namespace {

constexpr uint8_t kLbaDevice = 0xE0;
constexpr uint8_t kPlainDevice = 0xA0;
constexpr uint8_t kLba28HighNibble = 0x0F;

constexpr uint8_t ByteOf(uint32_t value, unsigned shift) { return static_cast<uint8_t>(value >> shift); }

}  // namespace

void CHdvx::SetLbaCommand(uint8_t command, uint32_t lba, uint16_t count)
{
    // A full block of 256 sectors has the low byte 0, which the 28-bit command takes as 256; the
    // 48-bit form sends the 1 in its high byte.
    const uint8_t countLow = ByteOf(count, 0);
    if (m_lba48) {
        SetRegs48(0, 0, countLow, ByteOf(count, 8), ByteOf(lba, 0), ByteOf(lba, 8), ByteOf(lba, 16),
                  ByteOf(lba, 24), 0, 0, kLbaDevice, command);
        return;
    }
    // The device register carries LBA bits 24 to 27: LBA 0x01234567 gives 0xE1. Higher bits are
    // dropped, so the address must lie below 2^28.
    const uint8_t device = static_cast<uint8_t>(kLbaDevice | (ByteOf(lba, 24) & kLba28HighNibble));
    SetRegs28(0, countLow, ByteOf(lba, 0), ByteOf(lba, 8), ByteOf(lba, 16), device, command);
}

uint8_t CHdvx::IssueLbaCommand(uint8_t protocol)
{
    const auto how = static_cast<AtaProtocol>(protocol);
    // Follows the same m_lba48 as SetLbaCommand, which must have loaded the registers first.
    return m_lba48 ? Exec48(m_cmdRegs, how) : Exec28(m_cmdRegs, how);
}

uint8_t CHdvx::SetFeature(uint8_t subcommand, uint8_t count)
{
    SetRegs28(subcommand, count, 1, 0, 0, kPlainDevice, ata::kCmdSetFeatures);
    return Exec28(m_cmdRegs, kProtocolNonData);
}
