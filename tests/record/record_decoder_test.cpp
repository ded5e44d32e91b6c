// The decoder against the record's documented byte layout, built here by
// hand, so that the encoder's tests can read records through it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "record/record_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record of version 6.80 for a D202 outcome with two entries.
Bytes Page()
{
    // Bytes not set below stay zero, among them the ends of the text fields and the whole second
    // sector from offset 512.
    Bytes page(1024, 0);
    std::memcpy(page.data(), "XTHDVX  ", 8);
    page[8] = 6;
    page[9] = 80;
    std::memcpy(page.data() + 10, "KORVANE KD50080AT", 17);
    std::memcpy(page.data() + 50, "     K7Q2041", 12);
    std::memcpy(page.data() + 70, "KV1.02", 6);
    // From offset 78: position 2, drive map 0xA010 and result 0xD202 with the high byte first, the
    // suffix "07", one bad block and verdict 2.
    const Bytes outcome{2, 0xA0, 0x10, 0xD2, 0x02, '0', '7', 1, 2};
    std::copy(outcome.begin(), outcome.end(), page.begin() + 78);
    // Seven times of three bytes each, in plain binary: start, end and elapsed for the quick
    // fields, the same for the comp fields, then the total, where 1:30:00 and 9:00:00 make
    // 10:30:00.
    const Bytes times{10, 0, 5, 11, 30, 5, 1, 30, 0, 11, 31, 0, 20, 31, 0, 9, 0, 0, 10, 30, 0};
    std::copy(times.begin(), times.end(), page.begin() + 87);
    // Packed BCD, unlike the times before it: month, day, the year in two bytes, then 10:59:07.
    const Bytes written{0x06, 0x01, 0x20, 0x04, 0x10, 0x59, 0x07};
    std::copy(written.begin(), written.end(), page.begin() + 108);
    page[115] = 2;
    // Entry 0: READ VERIFY (28-bit), returned device 0xE1, LBA 0x23 45 67,
    // error 0x40, status 0x51, phase 3, restored.
    const Bytes entry0{3, 0, 1, 0x67, 0x45, 0x23, 0xE1, 0x40, 1, 0x40, 1, 0x67, 0x45, 0x23, 0xE1, 0x51};
    // An entry takes 26 bytes. The last ten of this one stay zero, since a 28-bit command has no
    // second set of address bytes.
    std::copy(entry0.begin(), entry0.end(), page.begin() + 116);
    // Entry 1: READ VERIFY EXT, returned LBA bytes 0x11 22 33 44 55 66.
    Bytes entry1(26, 0);
    // The address is split: bytes 11 to 13 hold its low three bytes and 23 to 25 its high three,
    // the lowest first in each group. So 0x66 0x55 0x44 and 0x33 0x22 0x11 give 0x112233445566.
    entry1[0] = 7;
    entry1[7] = 0x42;
    entry1[11] = 0x66;
    entry1[12] = 0x55;
    entry1[13] = 0x44;
    entry1[14] = 0x40;
    entry1[23] = 0x33;
    entry1[24] = 0x22;
    entry1[25] = 0x11;
    std::copy(entry1.begin(), entry1.end(), page.begin() + 142);
    // Ten entries of 26 bytes from offset 116 end at 376; the rest of the first sector is filled
    // with 0xFF.
    std::fill(page.begin() + 376, page.begin() + 512, 0xFF);
    return page;
}

TEST(DecodeRecord, FieldsAtTheirOffsets)
{
    const record::RecordDecode decode = record::DecodeRecord(Page());
    ASSERT_EQ(decode.status, record::DecodeStatus::kDecoded);
    const record::DecodedRecord& rec = decode.record;
    EXPECT_EQ(rec.versionMajor, 6);
    EXPECT_EQ(rec.versionMinor, 80);
    EXPECT_EQ(rec.model, "KORVANE KD50080AT");
    EXPECT_EQ(rec.serial, "     K7Q2041");
    EXPECT_EQ(rec.firmware, "KV1.02");
    EXPECT_EQ(rec.position, 2);
    EXPECT_EQ(rec.driveMap, 0xA010);
    EXPECT_EQ(rec.resultCode, 0xD202);
    EXPECT_EQ(rec.codeSuffix[0], '0');
    EXPECT_EQ(rec.codeSuffix[1], '7');
    EXPECT_EQ(rec.badBlockCount, 1);
    EXPECT_EQ(rec.verdict, 2);
    EXPECT_EQ(rec.quickStart.hours, 10);
    EXPECT_EQ(rec.quickStart.seconds, 5);
    EXPECT_EQ(rec.quickEnd.minutes, 30);
    EXPECT_EQ(rec.quickElapsed.hours, 1);
    EXPECT_EQ(rec.compStart.minutes, 31);
    EXPECT_EQ(rec.compEnd.hours, 20);
    EXPECT_EQ(rec.compElapsed.hours, 9);
    EXPECT_EQ(rec.totalElapsed.hours, 10);
    EXPECT_EQ(rec.totalElapsed.minutes, 30);
    // The written date and time come out as the BCD bytes of the record, not converted: the year
    // is 0x2004, which as a number would be 8196.
    EXPECT_EQ(rec.writtenDate.month, 0x06);
    EXPECT_EQ(rec.writtenDate.day, 0x01);
    EXPECT_EQ(rec.writtenDate.year, 0x2004);
    EXPECT_EQ(rec.writtenTime.hours, 0x10);
    EXPECT_EQ(rec.writtenTime.minutes, 0x59);
    EXPECT_EQ(rec.writtenTime.seconds, 0x07);
    EXPECT_EQ(rec.entryCount, 2);
}

TEST(DecodeRecord, EntriesNameTheAddressInTheCommandsForm)
{
    const record::RecordDecode decode = record::DecodeRecord(Page());
    ASSERT_EQ(decode.record.entries.size(), 2u);
    const record::DecodedEntry& short28 = decode.record.entries[0];
    EXPECT_EQ(short28.phase, 3);
    EXPECT_EQ(short28.command, 0x40);
    EXPECT_FALSE(short28.lba48);
    EXPECT_EQ(short28.lba, 0x01234567u) << "device bits 0-3 are LBA bits 24-27";
    EXPECT_EQ(short28.error, 0x40);
    EXPECT_EQ(short28.status, 0x51);
    EXPECT_TRUE(short28.restored);
    const record::DecodedEntry& long48 = decode.record.entries[1];
    EXPECT_EQ(long48.phase, 7);
    EXPECT_TRUE(long48.lba48);
    EXPECT_EQ(long48.lba, 0x112233445566u) << "the device register carries no address bits";
    EXPECT_FALSE(long48.restored);
}

TEST(DecodeRecord, AnEntryCountBeyondTenNamesTenEntries)
{
    Bytes page = Page();
    // The count is handed on as it stands, but the list stops at ten: an eleventh entry would
    // start at offset 376, inside the fill bytes.
    page[115] = 12;
    const record::RecordDecode decode = record::DecodeRecord(page);
    EXPECT_EQ(decode.record.entryCount, 12);
    EXPECT_EQ(decode.record.entries.size(), 10u);
}

TEST(DecodeRecord, RefusesWhatIsNoRecordOfThisVersion)
{
    struct Case {
        const char* what;
        Bytes page;
        record::DecodeStatus status;
    };
    Bytes foreign = Page();
    std::memcpy(foreign.data(), "ACME LOG", 8);
    // Just the last blank of the eight-byte signature differs, so a match on the visible letters
    // is not enough.
    Bytes ownedPrefixOnly = Page();
    ownedPrefixOnly[7] = 'X';
    Bytes newer = Page();
    newer[8] = 7;
    Bytes otherMinor = Page();
    otherMinor[9] = 81;
    const Bytes page = Page();
    // The cases also pin the order of the checks: an empty page is truncated rather than unsigned,
    // and a page of zeros fails on its signature before its version 0.0 matters.
    const Case cases[] = {
        {"one byte short", Bytes(page.begin(), page.end() - 1), record::DecodeStatus::kTruncated},
        {"empty", Bytes{}, record::DecodeStatus::kTruncated},
        {"another program's log", foreign, record::DecodeStatus::kNoSignature},
        {"the signature's blanks differ", ownedPrefixOnly, record::DecodeStatus::kNoSignature},
        {"all zero", Bytes(1024, 0), record::DecodeStatus::kNoSignature},
        {"version 7.80", newer, record::DecodeStatus::kUnknownVersion},
        {"version 6.81", otherMinor, record::DecodeStatus::kUnknownVersion},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record::DecodeRecord(c.page).status, c.status) << c.what;
    }
    EXPECT_EQ(record::DecodeRecord(newer).record.versionMajor, 7) << "the version is told";
}

TEST(DriveMapState, FourBitsPerPositionFromTheTop)
{
    // Position p is read from the four bits that start 12 - 4p bits up, so 0xA01F gives 10, 0, 1
    // and 15 for positions 0 to 3.
    EXPECT_EQ(record::DriveMapState(0xA01F, 0), 10);
    EXPECT_EQ(record::DriveMapState(0xA01F, 1), 0);
    EXPECT_EQ(record::DriveMapState(0xA01F, 2), 1);
    EXPECT_EQ(record::DriveMapState(0xA01F, 3), 15);
}

}  // namespace
