// IDENTIFY DEVICE data of any content: the parse, the maker check, the
// model search and the family look-ups behind it.
#include <cstdlib>
#include <cstring>

#include "ata/ata_regs.h"
#include "ident/cident.h"
#include "ident/family_lookup.h"

namespace {

template <std::size_t N>
void RequireTerminated(const char (&text)[N])
{
    if (text[N - 1] != '\0') {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    uint8_t sector[ata::kSectorBytes] = {};
    std::memcpy(sector, data, size < sizeof sector ? size : sizeof sector);
    CIdent ident;
    ident.m_readBuf = sector;
    ident.ParseIdentify();
    ident.m_readBuf = nullptr;

    RequireTerminated(ident.m_model);
    RequireTerminated(ident.m_serial);
    RequireTerminated(ident.m_firmware);
    RequireTerminated(ident.m_modelKey);
    if (ident.m_otherSupplier > 1 || (ident.m_capacityUnaddressable && !ident.m_otherSupplier)) {
        std::abort();
    }
    FindProfile(ident.m_family);
    FindRefineRule(ident.m_vendorByte);
    return 0;
}
