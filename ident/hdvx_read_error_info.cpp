#include "app/chdvx.h"

namespace {

// The count register does not give this command's transfer length.
constexpr uint32_t kErrorInfoSectors = 1;

}  // namespace

uint8_t CHdvx::ReadErrorInfo()
{
    SetRegs28(0, 0, 0, ata::kErrorInfoLbaMid, ata::kErrorInfoLbaHigh, ata::kDeviceDefault,
              ata::kCmdErrorInfo);
    m_useExplicitCount = 1;
    m_explicitCount = kErrorInfoSectors;
    const uint8_t issued = Exec28(m_cmdRegs, kProtocolPioIn);
    m_useExplicitCount = 0;
    return issued;
}
