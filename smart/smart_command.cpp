#include "smart/csmart.h"

namespace {

// READ DATA and READ ATTRIBUTE THRESHOLDS carry this value in the count and
// LBA low registers on KORVANE drives.
constexpr uint8_t kVendorCount = 0x4B;
constexpr uint8_t kVendorLbaLow = 0x56;

bool CarriesVendorValue(uint8_t subcommand)
{
    return subcommand == ata::kSmartReadData || subcommand == ata::kSmartReadThresholds;
}

}  // namespace

uint8_t CSmart::SmartCommand(AtaProtocol protocol, uint8_t subcommand)
{
    const bool vendor = CarriesVendorValue(subcommand);
    SetRegs28(subcommand, vendor ? kVendorCount : 0, vendor ? kVendorLbaLow : 0, ata::kSmartSignatureMid,
              ata::kSmartSignatureHigh, ata::kDeviceDefault, ata::kCmdSmart);
    return Exec28(m_cmdRegs, protocol);
}
