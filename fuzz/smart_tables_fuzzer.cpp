// SMART DATA and SMART READ THRESHOLDS sectors of any content, parsed into
// the attribute and threshold tables.
#include <cstdlib>
#include <cstring>

#include "ata/ata_regs.h"
#include "smart/csmart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    uint8_t sector[ata::kSectorBytes] = {};
    // Short input leaves a zero tail, and input beyond one sector is ignored.
    std::memcpy(sector, data, size < sizeof sector ? size : sizeof sector);
    SmartAttribute attributes[smart::kTableEntries] = {};
    SmartThreshold thresholds[smart::kTableEntries] = {};
    uint8_t scratch[smart::kScratchBytes] = {};

    CSmart smart;
    smart.m_readBuf = sector;
    smart.m_attributes = attributes;
    smart.m_thresholds = thresholds;
    // The same sector is parsed as both kinds, so byte 1 of an entry is checked as a threshold
    // while bytes 0 and 4 are checked as attribute fields.
    smart.ParseSmartSector(ata::kSmartReadData, scratch);
    smart.ParseSmartSector(ata::kSmartReadThresholds, scratch);
    // Every slot is compared, even one with id 0, so the parser must keep entries at their index.
    for (uint32_t i = 0; i < smart::kTableEntries; ++i) {
        const uint8_t* entry = sector + smart::kFirstEntryOffset + i * smart::kEntryBytes;
        if (attributes[i].id != entry[0] || attributes[i].worst != entry[4] ||
            thresholds[i].threshold != entry[1]) {
            std::abort();
        }
    }
    // Detached so that the destructor of smart finds no pointers to these local arrays.
    smart.m_readBuf = nullptr;
    smart.m_attributes = nullptr;
    smart.m_thresholds = nullptr;
    return 0;
}
