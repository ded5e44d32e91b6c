/*
 * Reads a SMART sector and unpacks its 30 entries into the table that the subcommand selects. The
 * tables belong to the CSmart and are released with it.
 */
#include <cstring>

#include "platform/platform.h"
#include "smart/csmart.h"

CSmart::~CSmart()
{
    if (m_attributes != nullptr) {
        platform::Release(m_attributes);
    }
    if (m_thresholds != nullptr) {
        platform::Release(m_thresholds);
    }
}

uint8_t CSmart::ReadSmartTable(uint8_t subcommand, uint8_t* scratch)
{
    if (!SmartCommand(kProtocolPioIn, subcommand)) {
        return 0;
    }
    ParseSmartSector(subcommand, scratch);
    return 1;
}

void CSmart::ParseSmartSector(uint8_t subcommand, uint8_t* scratch)
{
    // Entry 1 starts at byte 2 + 12 = 14 of the sector, and the last one ends before byte 362.
    for (uint32_t i = 0; i < smart::kTableEntries; ++i) {
        uint8_t* entry = scratch + i * smart::kEntryBytes;
        std::memcpy(entry, m_readBuf + smart::kFirstEntryOffset + i * smart::kEntryBytes,
                    smart::kEntryBytes);
        if (subcommand == ata::kSmartReadData && m_attributes != nullptr) {
            // Byte 2, the high half of the flag word, is dropped.
            m_attributes[i] = {entry[0], entry[1], entry[3], entry[4]};
        } else if (subcommand == ata::kSmartReadThresholds && m_thresholds != nullptr) {
            m_thresholds[i] = {entry[0], entry[1]};
        }
    }
}
