/*
 * Drives CHdvx::SaveRecord against a simulated PC and checks both the bytes that end up in the
 * drive's log and the commands that put them there. RecordPc sets up the state of a finished run;
 * a test then sets the log address and whatever it varies, calls SaveRecord with a position and
 * takes the log from the simulated drive's exported state. Fields are checked through the decoder,
 * unused space and entry bytes as raw slices. The log address must be set before the call because
 * it picks the path: 0xA0 is written at once, 0x9E is read first, and 0 sends nothing.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/chdvx.h"
#include "record/record_decoder.h"
#include "tests/support/app_pc.h"

namespace {

// Log 0x9E may hold another program's data, so SaveRecord reads it before it writes; log 0xA0 is
// written without a look.
constexpr uint8_t kHostLog = 0x9E;
constexpr uint8_t kVendorLog = 0xA0;

using Bytes = std::vector<uint8_t>;

// The application state of a run that recorded a result for position 0.
class RecordPc {
public:
    explicit RecordPc(sim::DriveConfig config = support::KorvaneDrive("KORVANE KD50080AT")) : pc(config)
    {
        CHdvx& app = *pc.app;
        // The application keeps a pointer into this object, so a RecordPc has to stay where it was
        // built for as long as its application is used.
        app.m_driveTable = table;
        app.m_controllerCount = 1;
        // The drive map is worked out only for the legacy pair of command bases; with another
        // secondary base it would be 0xFFFF.
        app.m_cmdBase[1] = ata::kSecondaryCommandBase;
        DriveRecord& drive = table[0];
        drive.kind = 0;
        drive.tested = 1;
        drive.verdict = 2;
        std::strcpy(drive.model, "KORVANE KD50080AT");
        std::strcpy(drive.serial, "     K7Q2041");
        std::strcpy(drive.firmware, "KV1.02");
        drive.resultCode = 0xD202;
        drive.codeSuffix[0] = '0';
        drive.codeSuffix[1] = '7';
        // With position 0 tested, position 2 present but untested and no drive at 1 and 3, the
        // states are 10, 0, 1 and 0, so the map is 0xA010.
        table[1].kind = 2;
        table[2].kind = 1;
        table[3].kind = 2;
        app.m_badBlockCount = 1;
        app.m_quickStart = {10, 0, 5};
        app.m_quickEnd = {11, 30, 5};
        app.m_quickElapsed = {1, 30, 0};
        app.m_compStart = {11, 31, 0};
        app.m_compEnd = {20, 31, 0};
        app.m_compElapsed = {9, 0, 0};
    }

    // Takes the page straight from the simulated drive, so that looking at it adds no command to
    // the list that LogCommands reports.
    Bytes Log(uint8_t address) { return pc.machine.Drives()[0].drive->ExportState().logPages[address]; }

    // Gives the feature register of each SMART command in order, and 0 for any other command, so
    // that a stray command shows up in the comparison instead of being dropped.
    std::vector<uint8_t> LogCommands() const
    {
        std::vector<uint8_t> features;
        for (const sim::IdeCommandEvent& event : pc.commands) {
            features.push_back(event.regs.command == ata::kCmdSmart ? event.regs.feature : 0);
        }
        return features;
    }

    support::AppPc pc;
    DriveRecord table[4];
};

// There is no bounds check: offset + length must lie within bytes. The tests that slice a log
// assert its size of 1024 first.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

Bytes Repeat(uint8_t value, std::size_t length) { return Bytes(length, value); }

// Offsets and sizes come from the record's own struct, so the slices follow its layout; the
// decoder's tests check that layout against hand-built bytes.
constexpr std::size_t kEntriesOffset = offsetof(record::TestRecord, entries);
constexpr std::size_t kEntryBytes = sizeof(record::BadBlockEntry);
constexpr std::size_t kFillOffset = offsetof(record::TestRecord, fill);
constexpr std::size_t kFillBytes = sizeof(record::TestRecord::fill);
constexpr std::size_t kSecondSectorOffset = offsetof(record::TestRecord, secondSector);

record::DecodedRecord Decoded(const Bytes& log)
{
    // A function that returns a value cannot use ASSERT_EQ, which returns nothing. A log that does
    // not decode is therefore reported here and the test goes on with the record it got.
    const record::RecordDecode decode = record::DecodeRecord(log);
    EXPECT_EQ(decode.status, record::DecodeStatus::kDecoded);
    return decode.record;
}

std::vector<uint8_t> Time(const ClockTime& t) { return {t.hours, t.minutes, t.seconds}; }

TEST(WriteTestRecord, RecordOfARunWithoutBadBlockEntries)
{
    RecordPc run;
    run.pc.app->m_logAddress = kVendorLog;

    EXPECT_EQ(run.pc.app->SaveRecord(0), 1);

    const Bytes log = run.Log(kVendorLog);
    ASSERT_EQ(log.size(), 1024u);
    const record::DecodedRecord rec = Decoded(log);
    EXPECT_EQ(rec.versionMajor, 6);
    EXPECT_EQ(rec.versionMinor, 80);
    EXPECT_EQ(rec.model, "KORVANE KD50080AT");
    EXPECT_EQ(rec.serial, "     K7Q2041");
    EXPECT_EQ(rec.firmware, "KV1.02");
    // Position, drive map 10 / 0 / 1 / 0, result D202, suffix, one bad block
    // kept, verdict DONE.
    EXPECT_EQ(rec.position, 0);
    EXPECT_EQ(rec.driveMap, 0xA010);
    EXPECT_EQ(rec.resultCode, 0xD202);
    EXPECT_EQ(std::string(rec.codeSuffix, 2), "07");
    EXPECT_EQ(rec.badBlockCount, 1);
    EXPECT_EQ(rec.verdict, 2);
    EXPECT_EQ(Time(rec.quickStart), (Bytes{10, 0, 5}));
    EXPECT_EQ(Time(rec.quickEnd), (Bytes{11, 30, 5}));
    EXPECT_EQ(Time(rec.quickElapsed), (Bytes{1, 30, 0}));
    EXPECT_EQ(Time(rec.compStart), (Bytes{11, 31, 0}));
    EXPECT_EQ(Time(rec.compEnd), (Bytes{20, 31, 0}));
    EXPECT_EQ(Time(rec.compElapsed), (Bytes{9, 0, 0}));
    // The fixture sets no total; 10:30:00 is the quick test's 1:30:00 plus the comp fields'
    // 9:00:00.
    EXPECT_EQ(Time(rec.totalElapsed), (Bytes{10, 30, 0}));
    // Written moments after the simulated PC's start, 1 June 2004 10:00.
    EXPECT_EQ(rec.writtenDate.month, 0x06);
    EXPECT_EQ(rec.writtenDate.day, 0x01);
    EXPECT_EQ(rec.writtenDate.year, 0x2004);
    // The moment of writing is in packed BCD, so 10 o'clock reads 0x10, while the test times above
    // hold a plain 10.
    EXPECT_EQ(rec.writtenTime.hours, 0x10);
    EXPECT_EQ(rec.writtenTime.minutes, 0x00);
    EXPECT_EQ(rec.writtenTime.seconds, 0x00);
    EXPECT_EQ(rec.entryCount, 0);
    // Unused entry slots are zero, the gap up to the end of the first sector is 0xFF, and the
    // second sector is zero.
    EXPECT_EQ(Slice(log, kEntriesOffset, 10 * kEntryBytes), Repeat(0, 10 * kEntryBytes));
    EXPECT_EQ(Slice(log, kFillOffset, kFillBytes), Repeat(0xFF, kFillBytes));
    EXPECT_EQ(Slice(log, kSecondSectorOffset, 512), Repeat(0, 512));
    // SaveRecord computes the map itself and leaves it in the application; the fixture never calls
    // ComputeDriveMap.
    EXPECT_EQ(run.pc.app->m_driveMap, 0xA010);
}

// The record describes the position it is given, whichever drive answers.
TEST(WriteTestRecord, PositionAndIdentityComeFromThatPositionsEntry)
{
    RecordPc run;
    CHdvx& app = *run.pc.app;
    app.m_logAddress = kVendorLog;
    DriveRecord& other = run.table[2];
    std::strcpy(other.model, "OTHER MAKER 1200");
    std::strcpy(other.serial, "OM-77");
    std::strcpy(other.firmware, "R9");
    // Marking position 2 as tested raises its state from 1 to 10, which turns the drive map from
    // 0xA010 into 0xA0A0.
    other.tested = 1;
    other.verdict = 1;
    other.resultCode = 0xA1A2;
    other.codeSuffix[0] = 'M';
    other.codeSuffix[1] = '3';

    EXPECT_EQ(app.SaveRecord(2), 1);

    const record::DecodedRecord rec = Decoded(run.Log(kVendorLog));
    EXPECT_EQ(rec.model, "OTHER MAKER 1200");
    EXPECT_EQ(rec.serial, "OM-77");
    EXPECT_EQ(rec.firmware, "R9");
    EXPECT_EQ(rec.position, 2);
    EXPECT_EQ(rec.driveMap, 0xA0A0);
    EXPECT_EQ(rec.resultCode, 0xA1A2);
    EXPECT_EQ(std::string(rec.codeSuffix, 2), "M3");
    // The bad block count belongs to the application and not to a table entry, so it is still the
    // fixture's 1 for position 2.
    EXPECT_EQ(rec.badBlockCount, 1);
    EXPECT_EQ(rec.verdict, 1);
}

TEST(WriteTestRecord, BadBlockEntriesFollowTheirSnapshots)
{
    RecordPc run;
    CHdvx& app = *run.pc.app;
    app.m_logAddress = kVendorLog;
    app.m_snapshotCount = 2;
    // Each snapshot counts up from a start of its own, so a byte in the log tells where it came
    // from: 0x88 is byte 8 of the first returned snapshot, 0x3A byte 10 of the second issued one.
    for (uint8_t k = 0; k < 14; ++k) {
        app.m_issuedRegs[0].bytes[k] = static_cast<uint8_t>(0x10 + k);
        app.m_returnedRegs[0].bytes[k] = static_cast<uint8_t>(0x80 + k);
        app.m_issuedRegs[1].bytes[k] = static_cast<uint8_t>(0x30 + k);
        app.m_returnedRegs[1].bytes[k] = static_cast<uint8_t>(0xA0 + k);
    }
    app.m_issuedRegs[2].bytes[record::kSnapLbaLow] = 0x55;  // beyond the count: not written

    EXPECT_EQ(app.SaveRecord(0), 1);

    const Bytes log = run.Log(kVendorLog);
    ASSERT_EQ(log.size(), 1024u);
    EXPECT_EQ(Decoded(log).entryCount, 2);
    // An entry packs two 14-byte snapshots into 26 bytes: issued 0 to 7, returned 8, returned 1 to
    // 7, issued 9 to 13, returned 9 to 13. Returned byte 0 and issued byte 8 are left out, hence
    // 0x88 follows 0x17 and 0x19 follows 0x87.
    EXPECT_EQ(Slice(log, kEntriesOffset, kEntryBytes),
              (Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x88, 0x81, 0x82, 0x83, 0x84,
                     0x85, 0x86, 0x87, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x89, 0x8A, 0x8B, 0x8C, 0x8D}));
    EXPECT_EQ(Slice(log, kEntriesOffset + kEntryBytes, kEntryBytes),
              (Bytes{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0xA8, 0xA1, 0xA2, 0xA3, 0xA4,
                     0xA5, 0xA6, 0xA7, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD}));
    EXPECT_EQ(Slice(log, kEntriesOffset + 2 * kEntryBytes, 8 * kEntryBytes), Repeat(0, 8 * kEntryBytes));
    EXPECT_EQ(Slice(log, kFillOffset, kFillBytes), Repeat(0xFF, kFillBytes));
}

TEST(WriteTestRecord, NoMoreThanTenEntriesWhateverTheCount)
{
    RecordPc run;
    CHdvx& app = *run.pc.app;
    app.m_logAddress = kVendorLog;
    // Two more than the record has room for; the count stored in the record must be cut to ten as
    // well, not just the entries.
    app.m_snapshotCount = 12;
    for (RegSnapshot& issued : app.m_issuedRegs) {
        issued.bytes[record::kSnapPhase] = 3;
    }

    EXPECT_EQ(app.SaveRecord(0), 1);

    const Bytes log = run.Log(kVendorLog);
    ASSERT_EQ(log.size(), 1024u);
    const record::DecodedRecord rec = Decoded(log);
    EXPECT_EQ(rec.entryCount, 10);
    ASSERT_EQ(rec.entries.size(), 10u);
    EXPECT_EQ(rec.entries[9].phase, 3) << "the tenth entry";
    // The fill follows the tenth entry directly, so an eleventh would have overwritten its first
    // bytes.
    EXPECT_EQ(Slice(log, kFillOffset, kFillBytes), Repeat(0xFF, kFillBytes));
}

TEST(WriteTestRecord, LogCommandsMoveTwoSectorsAtTheFamilyLog)
{
    for (const uint8_t address : {kVendorLog, kHostLog}) {
        RecordPc run;
        run.pc.app->m_logAddress = address;

        EXPECT_EQ(run.pc.app->SaveRecord(0), 1);

        // 0xD5 reads a log and 0xD6 writes it. The host log takes a read to see whose it is, then
        // the write and the read-back; the vendor log takes the last two.
        const std::vector<uint8_t> expected = address == kHostLog
                                                  ? std::vector<uint8_t>{0xD5, 0xD6, 0xD5}
                                                  : std::vector<uint8_t>{0xD6, 0xD5};
        ASSERT_EQ(run.LogCommands(), expected) << int{address};
        for (const sim::IdeCommandEvent& event : run.pc.commands) {
            // The sector count of 2 covers the 1024-byte record, the log address goes into the LBA
            // low register, and 0x4F and 0xC2 are the key values that SMART commands need in LBA
            // mid and high.
            EXPECT_TRUE(support::Received28(
                event, {event.regs.feature, 2, address, 0x4F, 0xC2, 0x00, ata::kCmdSmart}))
                << int{address};
            EXPECT_EQ(event.status & ata::kStatusErr, 0);
        }
        // The flag must be 0 once SaveRecord returns; the tests below ask the same after a log
        // left alone and after failures.
        EXPECT_EQ(run.pc.app->m_useExplicitCount, 0);
    }
}

// A host log before the save, the SMART subcommands it should lead to, and whether the record
// replaces it.
struct HostLogCase {
    const char* what;
    Bytes before;
    std::vector<uint8_t> commands;
    bool overwritten;
};

// Copies the text without its terminating zero and leaves the rest of the page zero; the text must
// fit in 1024 bytes.
Bytes Page(const char* start)
{
    Bytes page(1024, 0);
    std::memcpy(page.data(), start, std::strlen(start));
    return page;
}

TEST(WriteTestRecord, HostLogIsWrittenOnlyWhenEmptyOrOurs)
{
    // The first six bytes are zero and the foreign text starts at offset 6, so a check of the
    // opening bytes alone would take this log for empty.
    Bytes zeroStart(1024, 0);
    std::memcpy(zeroStart.data() + 6, "OTHER TOOL", 10);
    // Two matching letters do not make the log ours, and the byte at offset 100 lies well past the
    // signature in a page that is otherwise zero.
    Bytes partlyOurs = Page("XT");
    partlyOurs[100] = 0x42;
    const HostLogCase cases[] = {
        {"an empty log", Bytes(1024, 0), {0xD5, 0xD6, 0xD5}, true},
        {"a record of an earlier run", Page("XTHDVX  earlier"), {0xD5, 0xD6, 0xD5}, true},
        {"another program's log", Page("ACME LOG"), {0xD5}, false},
        {"another program's log, first byte ours", Page("XYZ"), {0xD5}, false},
        {"another program's data behind six zero bytes", zeroStart, {0xD5}, false},
        {"a start that is ours only in part", partlyOurs, {0xD5}, false},
    };
    for (const HostLogCase& c : cases) {
        sim::DriveConfig config = support::KorvaneDrive("KORVANE KD50080AT");
        config.logPages[kHostLog] = c.before;
        RecordPc run(config);
        run.pc.app->m_logAddress = kHostLog;

        // Leaving a foreign log alone still returns 1; a caller cannot tell from the result
        // whether a record was written.
        EXPECT_EQ(run.pc.app->SaveRecord(0), 1) << c.what;

        EXPECT_EQ(run.LogCommands(), c.commands) << c.what;
        const Bytes after = run.Log(kHostLog);
        if (c.overwritten) {
            EXPECT_EQ(record::DecodeRecord(after).status, record::DecodeStatus::kDecoded) << c.what;
        } else {
            // The whole page is compared, so even a partial write into a foreign log would be
            // caught.
            EXPECT_EQ(after, c.before) << c.what;
        }
        EXPECT_EQ(run.pc.app->m_useExplicitCount, 0) << c.what;
    }
}

// A fault to set up in the drive and the commands sent until SaveRecord gives up. The setup is a
// plain function pointer, which a lambda converts to only while it captures nothing; the constants
// it uses need no capture.
struct FailureCase {
    const char* what;
    uint8_t logAddress;
    void (*configure)(sim::DriveConfig&);
    std::vector<uint8_t> commands;
};

TEST(WriteTestRecord, FailedLogCommandOrDifferentReadBackIsAFailure)
{
    // The command lists show where each failure stops the save: a refused write is not read back,
    // and a host log that cannot be read is not written, since its contents are unknown.
    const FailureCase cases[] = {
        {"the read-back differs",
         kVendorLog,
         [](sim::DriveConfig& c) { c.corruptedLogWrites = {kVendorLog}; },
         {0xD6, 0xD5}},
        {"the write is refused",
         kVendorLog,
         [](sim::DriveConfig& c) { c.abortedSmartSubcommands = {0xD6}; },
         {0xD6}},
        {"the read-back is refused",
         kVendorLog,
         [](sim::DriveConfig& c) { c.abortedSmartSubcommands = {0xD5}; },
         {0xD6, 0xD5}},
        {"the host log cannot be read",
         kHostLog,
         [](sim::DriveConfig& c) { c.abortedSmartSubcommands = {0xD5}; },
         {0xD5}},
    };
    for (const FailureCase& c : cases) {
        sim::DriveConfig config = support::KorvaneDrive("KORVANE KD50080AT");
        // The faults go into the configuration before the PC is built from it.
        c.configure(config);
        RecordPc run(config);
        run.pc.app->m_logAddress = c.logAddress;

        EXPECT_EQ(run.pc.app->SaveRecord(0), 0) << c.what;

        EXPECT_EQ(run.LogCommands(), c.commands) << c.what;
        EXPECT_EQ(run.pc.app->m_useExplicitCount, 0) << c.what;
    }
}

TEST(SaveRecord, FamilyWithoutLogIssuesNoCommand)
{
    RecordPc run;
    // Address 0 stands for a drive family that keeps no log. The save then counts as done, with no
    // command sent and no page created.
    run.pc.app->m_logAddress = 0;

    EXPECT_EQ(run.pc.app->SaveRecord(0), 1);

    EXPECT_TRUE(run.pc.commands.empty());
    EXPECT_TRUE(run.pc.machine.Drives()[0].drive->ExportState().logPages.empty());
}

}  // namespace
