/*
 * Issues the IDENTIFY DEVICE command for one sector as a PIO data-in transfer.
 */
#include "ident/cident.h"

namespace {

constexpr uint8_t kOneSector = 1;
constexpr uint8_t kFirstSector = 1;

}  // namespace

uint8_t CIdent::Identify()
{
    SetRegs28(0, kOneSector, kFirstSector, 0, 0, ata::kDeviceDefault, ata::kCmdIdentify);
    return Exec28(m_cmdRegs, kProtocolPioIn);
}
