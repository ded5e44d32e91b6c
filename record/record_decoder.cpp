/*
 * Turns the raw bytes of a log page into a DecodedRecord. DecodeRecord checks length, signature
 * and version in that order and copies the remaining fields only when all three hold. Each stored
 * bad-block entry goes through DecodeEntry, which rebuilds the failing address from the returned
 * register bytes.
 */
#include "record/record_decoder.h"

#include <algorithm>
#include <cstring>

#include "ata/ata_regs.h"

namespace record {

namespace {

constexpr uint8_t kLba28HighNibble = 0x0F;
constexpr int kMapPositions = 4;
constexpr int kMapStateBits = 4;

bool IsExtendedCommand(uint8_t command)
{
    return command == ata::kCmdReadSectorsExt || command == ata::kCmdWriteSectorsExt ||
           command == ata::kCmdReadVerifyExt;
}

template <std::size_t N>
std::string Text(const char (&field)[N])
{
    // A value that fills its whole field has no terminating zero, so the scan is bounded by N.
    // Padding blanks stay in the string.
    return std::string(field, strnlen(field, N));
}

ClockTime Time(const uint8_t (&field)[3]) { return ClockTime{field[0], field[1], field[2]}; }

}  // namespace

DecodedEntry DecodeEntry(const BadBlockEntry& entry)
{
    DecodedEntry decoded;
    decoded.phase = entry.phase;
    decoded.command = entry.command;
    decoded.lba48 = IsExtendedCommand(entry.command);
    const uint64_t low24 =
        uint64_t{entry.retLbaHigh} << 16 | uint64_t{entry.retLbaMid} << 8 | entry.retLbaLow;
    // The 48-bit form adds three high-order bytes. The 28-bit form takes its top four bits from
    // the device register, whose upper half is not address: device 0xE1 with bytes 0x02, 0x03,
    // 0x04 gives 0x1020304.
    if (decoded.lba48) {
        decoded.lba = uint64_t{entry.retLbaHighHob} << 40 | uint64_t{entry.retLbaMidHob} << 32 |
                      uint64_t{entry.retLbaLowHob} << 24 | low24;
    } else {
        decoded.lba = (uint64_t{entry.retDevice} & kLba28HighNibble) << 24 | low24;
    }
    decoded.error = entry.error;
    decoded.status = entry.status;
    decoded.restored = entry.restored != 0;
    return decoded;
}

RecordDecode DecodeRecord(std::span<const uint8_t> bytes)
{
    RecordDecode result;
    if (bytes.size() < sizeof(TestRecord)) {
        result.status = DecodeStatus::kTruncated;
        return result;
    }
    TestRecord rec;
    std::memcpy(&rec, bytes.data(), sizeof rec);
    // All eight signature bytes must match here, while HostLogIsOurs compares only the first six.
    if (std::memcmp(rec.signature, kSignature, sizeof kSignature) != 0) {
        result.status = DecodeStatus::kNoSignature;
        return result;
    }
    DecodedRecord& out = result.record;
    // Copied before the version check, so a caller that gets kUnknownVersion can still tell which
    // version it met.
    out.versionMajor = rec.versionMajor;
    out.versionMinor = rec.versionMinor;
    if (rec.versionMajor != kVersionMajor || rec.versionMinor != kVersionMinor) {
        result.status = DecodeStatus::kUnknownVersion;
        return result;
    }
    out.model = Text(rec.model);
    out.serial = Text(rec.serial);
    out.firmware = Text(rec.firmware);
    out.position = rec.position;
    out.driveMap = static_cast<uint16_t>(rec.driveMapHigh << 8 | rec.driveMapLow);
    out.resultCode = static_cast<uint16_t>(rec.resultCodeHigh << 8 | rec.resultCodeLow);
    out.codeSuffix[0] = rec.codeSuffix[0];
    out.codeSuffix[1] = rec.codeSuffix[1];
    out.badBlockCount = rec.badBlockCount;
    out.verdict = rec.verdict;
    out.quickStart = Time(rec.quickStart);
    out.quickEnd = Time(rec.quickEnd);
    out.quickElapsed = Time(rec.quickElapsed);
    out.compStart = Time(rec.compStart);
    out.compEnd = Time(rec.compEnd);
    out.compElapsed = Time(rec.compElapsed);
    out.totalElapsed = Time(rec.totalElapsed);
    // Century and year are the two halves of one packed BCD number: 0x20 and 0x24 join to 0x2024.
    out.writtenDate = RtcDate{rec.recordDay, rec.recordMonth,
                              static_cast<uint16_t>(rec.recordCentury << 8 | rec.recordYear)};
    out.writtenTime = RtcTime{rec.recordHours, rec.recordMinutes, rec.recordSeconds};
    out.entryCount = rec.entryCount;
    // The stored count is a byte from the drive and may be as high as 255. The clamp keeps the
    // loop inside the ten-element array, while out.entryCount keeps the raw value.
    const std::size_t entries = std::min<std::size_t>(rec.entryCount, kMaxBadBlockEntries);
    for (std::size_t i = 0; i < entries; ++i) {
        out.entries.push_back(DecodeEntry(rec.entries[i]));
    }
    result.status = DecodeStatus::kDecoded;
    return result;
}

uint8_t DriveMapState(uint16_t driveMap, int position)
{
    // Position 0 sits in the highest four bits, so its shift is 12 and that of position 3 is 0. A
    // map of 0xA100 gives 10 for position 0 and 1 for position 1.
    const int shift = (kMapPositions - 1 - position) * kMapStateBits;
    return static_cast<uint8_t>(driveMap >> shift & 0x0F);
}

}  // namespace record
