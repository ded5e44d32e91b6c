// Entries of the SMART attribute and threshold tables as CSmart keeps them.
#pragma once

#include <cstdint>

struct SmartAttribute {
    uint8_t id;
    // Low byte of the flag word; bit 0 marks a pre-failure attribute.
    uint8_t flags;
    uint8_t current;
    uint8_t worst;
};

struct SmartThreshold {
    uint8_t id;
    uint8_t threshold;
};

static_assert(sizeof(SmartAttribute) == 4 && sizeof(SmartThreshold) == 2,
              "table entries are plain bytes");

namespace smart {

inline constexpr uint32_t kTableEntries = 30;
inline constexpr uint32_t kEntryBytes = 12;
// The entries of a SMART data sector start after its 2-byte revision number.
inline constexpr uint32_t kFirstEntryOffset = 2;
inline constexpr uint32_t kScratchBytes = kTableEntries * kEntryBytes;
inline constexpr uint8_t kFlagPreFailure = 0x01;

}  // namespace smart
