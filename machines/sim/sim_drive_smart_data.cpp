/*
 * Lays out the two SMART sectors, attribute data and thresholds, from the lists in DriveConfig.
 * Both builders clear the sector, write the revision, fill the entries and add the checksum last,
 * so that it covers the finished sector. Unused entries stay zero.
 */
#include "machines/sim/sim_drive_smart_data.h"

#include <algorithm>
#include <cstring>

#include "machines/sim/sector_checksum.h"

namespace sim {
namespace {

constexpr uint16_t kSmartRevision = 0x0010;
constexpr int kEntryOffset = 2;
constexpr int kEntryBytes = 12;
constexpr int kRawBytes = 6;
constexpr int kOfflineCapability = 367;
constexpr int kSmartCapability = 368;
constexpr int kErrorLogCapability = 370;

// Entry 1 starts at offset 14, and entry 29 ends at offset 361, short of the capability bytes from
// 367 on.
uint8_t* Entry(uint8_t* sector, int index) { return sector + kEntryOffset + kEntryBytes * index; }

int EntryCount(std::size_t configured)
{
    // Limited before the cast to int, so an overlong list cannot run past the table.
    return static_cast<int>(std::min<std::size_t>(configured, kSmartEntries));
}

void PutRevision(uint8_t* sector)
{
    sector[0] = static_cast<uint8_t>(kSmartRevision);
    sector[1] = static_cast<uint8_t>(kSmartRevision >> 8);
}

}  // namespace

void BuildSmartDataSector(const DriveConfig& config, uint8_t* sector)
{
    std::memset(sector, 0, ata::kSectorBytes);
    PutRevision(sector);
    for (int i = 0; i < EntryCount(config.smartAttributes.size()); ++i) {
        const SmartAttributeEntry& attribute = config.smartAttributes[i];
        uint8_t* entry = Entry(sector, i);
        entry[0] = attribute.id;
        entry[1] = static_cast<uint8_t>(attribute.flags);
        entry[2] = static_cast<uint8_t>(attribute.flags >> 8);
        entry[3] = attribute.value;
        entry[4] = attribute.worst;
        // The low 48 bits of the raw value, low byte first; byte 11 of the entry stays zero.
        for (int k = 0; k < kRawBytes; ++k) {
            entry[5 + k] = static_cast<uint8_t>(attribute.raw >> (8 * k));
        }
    }
    sector[kOfflineCapability] = 0x1B;
    sector[kSmartCapability] = 0x03;
    sector[kErrorLogCapability] = 0x01;
    PutSectorChecksum(sector);
}

// Thresholds keep the order of their own list; ids are not matched with the attributes.
void BuildSmartThresholdSector(const DriveConfig& config, uint8_t* sector)
{
    std::memset(sector, 0, ata::kSectorBytes);
    PutRevision(sector);
    for (int i = 0; i < EntryCount(config.smartThresholds.size()); ++i) {
        uint8_t* entry = Entry(sector, i);
        entry[0] = config.smartThresholds[i].id;
        entry[1] = config.smartThresholds[i].threshold;
    }
    PutSectorChecksum(sector);
}

}  // namespace sim
