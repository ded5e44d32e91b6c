// The table's text: columns that fit the width, names and drive words shown
// as glyphs, and the exit-status rule over the drives' statuses.
#include "shelf/shelf_table.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shelf/supervisor.h"

namespace {

using namespace std::chrono_literals;
using shelf::DriveRow;
using shelf::DriveStatus;
using Clock = std::chrono::steady_clock;

// A fixed moment serves as the start, and the functions under test are given the current time as
// an argument, so the durations do not depend on the real clock.
const Clock::time_point kStart{std::chrono::hours(100)};

DriveRow Row(const std::string& name, DriveStatus status)
{
    DriveRow row;
    row.name = name;
    row.status = status;
    row.model = "KORVANE KD50080AT";
    row.serial = "KV0A1B2C3D";
    row.started = kStart;
    return row;
}

TEST(ShelfTable, ARunningRowShowsTestPhaseProgressAndTime)
{
    DriveRow row = Row("ata-KORVANE_KD50080AT_KV0A1B2C3D", DriveStatus::kRunning);
    row.progress.test = shelf::TestKind::kComprehensive;
    row.progress.phase = "All Area Scan";
    row.progress.phasePercent = 42;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 1:02:05. A width of 200 leaves
    // room for the full name and all the columns.
    const shelf::TableText table = shelf::FormatTable({row}, 200, kStart + 3725s);
    ASSERT_EQ(table.rows.size(), 1u);
    const std::string& line = table.rows[0];
    for (const char* part : {"ata-KORVANE_KD50080AT_KV0A1B2C3D", "KORVANE KD50080AT", "KV0A1B2C3D",
                             "COMP", "All Area Scan", "42%", "1:02:05", "running"}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
    // Every column starts under its title.
    for (const char* title : {"MODEL", "SERIAL", "TEST", "PHASE", "STATUS"}) {
        // The title's offset in the header is used as an offset into the row: a non-blank must
        // stand there with a blank before it. These are byte offsets, so this works only while no
        // multi-byte glyph stands further left in either line.
        const std::size_t column = table.header.find(title);
        ASSERT_NE(column, std::string::npos) << title;
        EXPECT_NE(line[column], ' ') << title;
        EXPECT_EQ(line[column - 1], ' ') << title;
    }
}

TEST(ShelfTable, NarrowTerminalsLoseTheModelThenTheSerial)
{
    // The name has 33 characters, too long to be shown whole at 80 columns even after the model is
    // dropped.
    const std::vector<DriveRow> rows = {Row("drive-with-a-long-name-KV0A1B2C3D", DriveStatus::kPassed)};
    const shelf::TableText wide = shelf::FormatTable(rows, 120, kStart);
    EXPECT_NE(wide.header.find("MODEL"), std::string::npos);
    const shelf::TableText eighty = shelf::FormatTable(rows, 80, kStart);
    EXPECT_EQ(eighty.header.find("MODEL"), std::string::npos);
    EXPECT_NE(eighty.header.find("SERIAL"), std::string::npos);
    // size() counts bytes and not columns, so a row that fills 80 columns and holds one ellipsis
    // is 82 bytes long.
    EXPECT_LE(eighty.rows[0].size(), 80u + 2u) << "one ellipsis glyph is three bytes";
    // The name keeps its end, where the serial number stands.
    EXPECT_NE(eighty.rows[0].find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_NE(eighty.rows[0].find("KV0A1B2C3D"), std::string::npos);
    const shelf::TableText narrow = shelf::FormatTable(rows, 60, kStart);
    EXPECT_EQ(narrow.header.find("SERIAL"), std::string::npos);
}

TEST(ShelfTable, BytesFromDrivesAndUsersReachNoTerminalRaw)
{
    // The name carries a terminal's set-title sequence, from the escape byte to the bell. Each of
    // the two control bytes becomes a question mark and the printable rest stays, which makes the
    // sequence harmless text.
    DriveRow row = Row("evil\x1b]0;x\x07name", DriveStatus::kFailed);
    // The length is given by hand and has to match the literal: 8 for the word and its blank, 1
    // for the escape byte, 3 for "[2J" and 1 for the last byte. The model is shown as code page
    // 437 glyphs, so the escape byte that is a question mark in the name is an arrow here.
    row.model = std::string("KORVANE \x1b[2J\x01", 13);
    const shelf::TableText table = shelf::FormatTable({row}, 200, kStart);
    EXPECT_EQ(table.rows[0].find('\x1b'), std::string::npos);
    EXPECT_EQ(table.rows[0].find('\x07'), std::string::npos);
    EXPECT_NE(table.rows[0].find("evil?]0;x?name"), std::string::npos);
    // Code page 437: 0x1B is the left arrow, 0x01 the smiling face.
    EXPECT_NE(table.rows[0].find("KORVANE \xE2\x86\x90[2J\xE2\x98\xBA"), std::string::npos)
        << table.rows[0];
}

TEST(ShelfTable, SummaryAndLines)
{
    DriveRow failed = Row("sdb", DriveStatus::kFailed);
    failed.code = "A10152";
    // The drive ended after 83 seconds, and EndLine is asked at 100. The expected 1:23 shows that
    // the end time counts for a finished drive, not the current time, which would give 1:40.
    failed.ended = kStart + 83s;
    EXPECT_EQ(shelf::EndLine(failed, kStart + 100s), "sdb: FAIL A10152 after 1:23");
    // The summary groups the drives by status, so PASS comes before FAIL although the failed row
    // stands first. Statuses that no drive has are left out.
    EXPECT_EQ(shelf::StatusSummary({Row("a", DriveStatus::kRunning), failed,
                                    Row("c", DriveStatus::kPassed), Row("d", DriveStatus::kPassed)}),
              "4 drives: 1 running, 2 PASS, 1 FAIL");
}

struct StatusCase {
    std::vector<DriveStatus> drives;
    int exitStatus;
};

class ExitStatusRule : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatusRule, FailedBeforeNotTestedBeforePassed)
{
    std::vector<shelf::DriveResult> results;
    for (const DriveStatus status : GetParam().drives) {
        // The rows differ in nothing but their status, so the exit status can depend on that
        // alone.
        results.push_back({Row("x", status), ""});
    }
    EXPECT_EQ(shelf::ShelfExitStatus(results), GetParam().exitStatus);
}

// One failed drive gives 1, whatever the others did. Without a failure, one drive that was not
// tested, stopped or crashed gives 3, and 0 needs every drive to have passed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ExitStatusRule,
    ::testing::Values(StatusCase{{DriveStatus::kPassed, DriveStatus::kPassed}, 0},
                      StatusCase{{DriveStatus::kPassed, DriveStatus::kFailed}, 1},
                      StatusCase{{DriveStatus::kFailed, DriveStatus::kNotTested, DriveStatus::kCrashed},
                                 1},
                      StatusCase{{DriveStatus::kPassed, DriveStatus::kNotTested}, 3},
                      StatusCase{{DriveStatus::kPassed, DriveStatus::kStopped}, 3},
                      StatusCase{{DriveStatus::kCrashed}, 3}));

}  // namespace
