// Reading a test record back: the 1,024 bytes of the log page as fields,
// each bad-block entry with the address it names. The counterpart of
// WriteTestRecord, for the record reader and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record/test_record.h"

namespace record {

enum class DecodeStatus : uint8_t {
    kDecoded,
    // Fewer bytes than a record.
    kTruncated,
    // The page does not begin with the signature: not a record of ours.
    kNoSignature,
    // Our signature with a version whose layout this program does not know.
    kUnknownVersion,
};

struct DecodedEntry {
    uint8_t phase = 0;
    uint8_t command = 0;
    // The issued command is a 48-bit one: the address has six bytes.
    bool lba48 = false;
    // Where the drive said the command failed (returned registers).
    uint64_t lba = 0;
    uint8_t error = 0;
    uint8_t status = 0;
    bool restored = false;
};

struct DecodedRecord {
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    std::string model;
    std::string serial;
    std::string firmware;
    uint8_t position = 0;
    uint16_t driveMap = 0;
    uint16_t resultCode = 0;
    char codeSuffix[2] = {};
    uint8_t badBlockCount = 0;
    uint8_t verdict = 0;
    ClockTime quickStart;
    ClockTime quickEnd;
    ClockTime quickElapsed;
    ClockTime compStart;
    ClockTime compEnd;
    ClockTime compElapsed;
    ClockTime totalElapsed;
    // When the record was written: the real-time clock's packed BCD.
    RtcDate writtenDate;
    RtcTime writtenTime;
    // The entry count as stored, and the entries it names (at most ten).
    uint8_t entryCount = 0;
    std::vector<DecodedEntry> entries;
};

struct RecordDecode {
    DecodeStatus status = DecodeStatus::kTruncated;
    DecodedRecord record;
};

RecordDecode DecodeRecord(std::span<const uint8_t> bytes);

DecodedEntry DecodeEntry(const BadBlockEntry& entry);

// The four-bit state of a position (0 to 3) in a drive map: 0 empty, 1 a
// drive, 10 a tested drive, 15 unknown.
uint8_t DriveMapState(uint16_t driveMap, int position);

}  // namespace record
