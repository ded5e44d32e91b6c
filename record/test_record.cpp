/*
 * Supplies two helpers for the record's contents that keep no state: one merges the issued and
 * returned register snapshots of a bad block into a single entry, the other adds two durations.
 */
#include "record/test_record.h"

namespace record {

namespace {

constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;

uint32_t ToSeconds(const ClockTime& t)
{
    return t.hours * kSecondsPerHour + t.minutes * kSecondsPerMinute + t.seconds;
}

}  // namespace

BadBlockEntry MakeBadBlockEntry(const RegSnapshot& issued, const RegSnapshot& returned)
{
    const uint8_t* i = issued.bytes;
    const uint8_t* r = returned.bytes;
    // Designated initializers must follow the declaration order of BadBlockEntry: first the low
    // bytes, issued then returned, and after them the high-order bytes in the same pattern. The
    // restored mark comes from the returned snapshot, so a restore has to be noted there to reach
    // the record.
    return BadBlockEntry{
        .phase = i[kSnapPhase],
        .feature = i[kSnapFeatureOrError],
        .count = i[kSnapCount],
        .lbaLow = i[kSnapLbaLow],
        .lbaMid = i[kSnapLbaMid],
        .lbaHigh = i[kSnapLbaHigh],
        .device = i[kSnapDevice],
        .command = i[kSnapCommandOrStatus],
        .restored = r[kSnapRestored],
        .error = r[kSnapFeatureOrError],
        .retCount = r[kSnapCount],
        .retLbaLow = r[kSnapLbaLow],
        .retLbaMid = r[kSnapLbaMid],
        .retLbaHigh = r[kSnapLbaHigh],
        .retDevice = r[kSnapDevice],
        .status = r[kSnapCommandOrStatus],
        .featureHob = i[kSnapFeatureHob],
        .countHob = i[kSnapCountHob],
        .lbaLowHob = i[kSnapLbaLowHob],
        .lbaMidHob = i[kSnapLbaMidHob],
        .lbaHighHob = i[kSnapLbaHighHob],
        .retReserved = r[kSnapFeatureHob],
        .retCountHob = r[kSnapCountHob],
        .retLbaLowHob = r[kSnapLbaLowHob],
        .retLbaMidHob = r[kSnapLbaMidHob],
        .retLbaHighHob = r[kSnapLbaHighHob],
    };
}

ClockTime SumElapsed(const ClockTime& first, const ClockTime& second)
{
    // Adding in seconds lets carries fall out of the division: 0:50:40 and 1:15:30 are 3040 and
    // 4530 seconds, and their sum of 7570 splits into 2:06:10.
    const uint32_t total = ToSeconds(first) + ToSeconds(second);
    return ClockTime{
        .hours = static_cast<uint8_t>(total / kSecondsPerHour),
        .minutes = static_cast<uint8_t>(total % kSecondsPerHour / kSecondsPerMinute),
        .seconds = static_cast<uint8_t>(total % kSecondsPerMinute),
    };
}

}  // namespace record
