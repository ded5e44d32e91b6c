// The 1,024-byte test record kept in a SMART log page of the tested drive,
// and its 26-byte bad-block entries. Every field is a byte or a byte array,
// so the layout is exact without packing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/run_state.h"

namespace record {

inline constexpr char kSignature[8] = {'X', 'T', 'H', 'D', 'V', 'X', ' ', ' '};
// A log at the host-specific address counts as ours when it begins with these.
inline constexpr std::size_t kOwnedSignatureLength = 6;
inline constexpr uint8_t kVersionMajor = 6;
inline constexpr uint8_t kVersionMinor = 80;
inline constexpr std::size_t kMaxBadBlockEntries = 10;
inline constexpr uint8_t kFillByte = 0xFF;

// Bytes of a RegSnapshot; 1 and 7 differ between the issued and returned kinds.
enum SnapshotByte : uint8_t {
    kSnapPhase = 0,
    kSnapFeatureOrError = 1,
    kSnapCount = 2,
    kSnapLbaLow = 3,
    kSnapLbaMid = 4,
    kSnapLbaHigh = 5,
    kSnapDevice = 6,
    kSnapCommandOrStatus = 7,
    kSnapRestored = 8,
    kSnapFeatureHob = 9,
    kSnapCountHob = 10,
    kSnapLbaLowHob = 11,
    kSnapLbaMidHob = 12,
    kSnapLbaHighHob = 13,
};

struct BadBlockEntry {
    uint8_t phase;
    uint8_t feature;
    uint8_t count;
    uint8_t lbaLow;
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
    uint8_t command;
    uint8_t restored;
    uint8_t error;
    uint8_t retCount;
    uint8_t retLbaLow;
    uint8_t retLbaMid;
    uint8_t retLbaHigh;
    uint8_t retDevice;
    uint8_t status;
    uint8_t featureHob;
    uint8_t countHob;
    uint8_t lbaLowHob;
    uint8_t lbaMidHob;
    uint8_t lbaHighHob;
    uint8_t retReserved;
    uint8_t retCountHob;
    uint8_t retLbaLowHob;
    uint8_t retLbaMidHob;
    uint8_t retLbaHighHob;
};

struct TestRecord {
    char signature[8];
    uint8_t versionMajor;
    uint8_t versionMinor;
    char model[40];
    char serial[20];
    char firmware[8];
    uint8_t position;
    uint8_t driveMapHigh;
    uint8_t driveMapLow;
    uint8_t resultCodeHigh;
    uint8_t resultCodeLow;
    char codeSuffix[2];
    uint8_t badBlockCount;
    uint8_t verdict;
    uint8_t quickStart[3];
    uint8_t quickEnd[3];
    uint8_t quickElapsed[3];
    uint8_t compStart[3];
    uint8_t compEnd[3];
    uint8_t compElapsed[3];
    uint8_t totalElapsed[3];
    uint8_t recordMonth;
    uint8_t recordDay;
    uint8_t recordCentury;
    uint8_t recordYear;
    uint8_t recordHours;
    uint8_t recordMinutes;
    uint8_t recordSeconds;
    uint8_t entryCount;
    BadBlockEntry entries[kMaxBadBlockEntries];
    uint8_t fill[136];
    uint8_t secondSector[512];
};

static_assert(sizeof(BadBlockEntry) == 26);
static_assert(sizeof(TestRecord) == 1024);
static_assert(offsetof(BadBlockEntry, restored) == 8);
static_assert(offsetof(BadBlockEntry, featureHob) == 16);
static_assert(offsetof(BadBlockEntry, retCountHob) == 22);
static_assert(offsetof(TestRecord, model) == 10);
static_assert(offsetof(TestRecord, position) == 78);
static_assert(offsetof(TestRecord, resultCodeHigh) == 81);
static_assert(offsetof(TestRecord, quickStart) == 87);
static_assert(offsetof(TestRecord, totalElapsed) == 105);
static_assert(offsetof(TestRecord, recordMonth) == 108);
static_assert(offsetof(TestRecord, entryCount) == 115);
static_assert(offsetof(TestRecord, entries) == 116);
static_assert(offsetof(TestRecord, fill) == 376);
static_assert(offsetof(TestRecord, secondSector) == 512);

// The entry of one kept bad block from its issued and returned registers.
BadBlockEntry MakeBadBlockEntry(const RegSnapshot& issued, const RegSnapshot& returned);

// The sum of two durations, split again into hours (modulo 256), minutes
// and seconds.
ClockTime SumElapsed(const ClockTime& first, const ClockTime& second);

}  // namespace record
