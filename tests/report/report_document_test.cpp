// The report built from what a recorder heard: what it claims of the record,
// the classification of positions, the automatic mode's exit codes, and the
// schema it must meet.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "report/report_document.h"
#include "report/run_recorder.h"
#include "report/verdict_line.h"
#include "tests/support/json_schema.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::ObservedKind;
using platform::ObservedSave;
using platform::ObservedTest;

// Two characters without a terminating zero; they follow the four hex digits of a result, so
// 0xD202 is reported as "D20252".
constexpr char kSuffix[2] = {'5', '2'};

// Builds what a recorder hears about one position. Model, serial and firmware carry blanks as
// padding, which the report has to take out. The identity is filled in even for kNoDrive, so the
// report must leave it out by the kind; a log address of 0 stands for no log.
platform::ObservedDrive Drive(uint8_t position, ObservedKind kind,
                              const char* model = "KORVANE KD50080AT   ")
{
    platform::ObservedDrive drive;
    drive.position = position;
    drive.kind = kind;
    drive.model = model;
    drive.serial = "  KV0A1B2C3D";
    drive.firmware = "KD5.10  ";
    drive.capacity = 156301488;
    drive.logAddress = kind == ObservedKind::kSupported ? 0xA0 : 0;
    return drive;
}

// A QUICK TEST of drive 0 with one bad block at LBA 500, recorded as code.
void QuickTest(report::RunRecorder& recorder, uint16_t code, uint8_t verdict, ObservedSave save)
{
    // The calls follow the course of a test: start, bad block, result, times, save. A recorder
    // needs a DriveFound for the drive first, as each test here does.
    recorder.TestStarted(0, ObservedTest::kQuick);
    platform::ObservedBadBlock block;
    // Byte 0 is the phase and byte 7 the command. The address comes from the returned bytes: 0xF4
    // in byte 3 and 0x01 in byte 4 make 0x01F4, which is 500, and the low four bits of 0xE0 add
    // nothing.
    block.issued[0] = 3;
    block.issued[7] = 0x40;
    block.returned[0] = 3;
    block.returned[3] = 0xF4;
    block.returned[4] = 0x01;
    block.returned[6] = 0xE0;
    block.senseKey = 3;
    block.senseCode = 0x11;
    recorder.BadBlockKept(block);
    recorder.ResultRecorded(0, code, kSuffix, verdict);
    platform::ObservedTimes times;
    // Dates and clock times are packed BCD, the year in two bytes, while the elapsed time is plain
    // binary: the end at 0x22 seconds and the elapsed 22 mean the same span.
    times.startDate = {0x20, 0x04, 0x06, 0x01};
    times.startTime = {0x10, 0x00, 0x00};
    times.endDate = times.startDate;
    times.endTime = {0x10, 0x00, 0x22};
    times.elapsed = {0, 0, 22};
    recorder.TestTimed(times);
    recorder.RecordSaved(0, 0xA0, save);
}

// The HDVX arguments decide the mode: none makes an interactive run, "S" the automatic quick test.
// The exit code is simply given, not worked out.
report::RunContext Context(std::vector<std::string> hdvxArguments, int exitCode)
{
    report::RunContext context;
    context.program = "hdvx-sim";
    context.commandLine = {"hdvx-sim", "--report", "r.json"};
    context.hdvxArguments = std::move(hdvxArguments);
    context.machine = {{"kind", "simulated"}, {"builtin", "default"}};
    context.exitCode = exitCode;
    return context;
}

std::string Violations(const report::Json& document)
{
    support::TempDir dir("hdvx-report-doc");
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before the schema check reads it.
    std::ofstream(dir.Path("report.json")) << document.dump(2);
    // An empty string means that the document meets the schema.
    return support::SchemaViolations(support::SchemaPath("report.schema.json"),
                                     {dir.Path("report.json")});
}

TEST(BuildReport, ARecordIsSavedOnlyWhenWrittenAndReadBack)
{
    struct Case {
        ObservedSave save;
        const char* outcome;
        bool saved;
    };
    const Case cases[] = {
        {ObservedSave::kWritten, "written", true},
        {ObservedSave::kForeignLogLeft, "foreign_log_left", false},
        {ObservedSave::kFailed, "failed", false},
        {ObservedSave::kNotKept, "not_kept", false},
    };
    // The directory outlives the loop because the four reports are checked against the schema
    // together, after the last one is written.
    support::TempDir dir("hdvx-report-doc");
    std::vector<std::string> files;
    for (const Case& c : cases) {
        // A new recorder for each case, so that no test of an earlier case shows up in the report.
        report::RunRecorder recorder;
        recorder.DriveFound(Drive(0, ObservedKind::kSupported));
        QuickTest(recorder, 0xD202, 2, c.save);
        const report::Json document = report::BuildReport(Context({}, 0), recorder.Run());
        const report::Json& record = document.at("drives").at(0).at("tests").at(0).at("record");
        EXPECT_EQ(record["outcome"], c.outcome);
        EXPECT_EQ(record["saved"], c.saved) << c.outcome;
        files.push_back(dir.Path(std::string(c.outcome) + ".json"));
        std::ofstream(files.back()) << document.dump(2);
    }
    EXPECT_EQ(support::SchemaViolations(support::SchemaPath("report.schema.json"), files), "");
}

TEST(BuildReport, TheTestsFieldsFromWhatWasHeard)
{
    report::RunRecorder recorder;
    recorder.DriveFound(Drive(0, ObservedKind::kSupported));
    QuickTest(recorder, 0xD202, 2, ObservedSave::kWritten);
    // The block is restored after the first result was saved. The second result then becomes the
    // test's current one and the first moves to earlier_results, while the times and the bad block
    // stay with the same test.
    recorder.BadBlockRestored(0);
    recorder.ResultRecorded(0, 0xD010, kSuffix, 2);
    recorder.RecordSaved(0, 0xA0, ObservedSave::kWritten);

    const report::Json document = report::BuildReport(Context({}, 0), recorder.Run());
    EXPECT_EQ(Violations(document), "");
    const report::Json& drive = document.at("drives").at(0);
    EXPECT_EQ(drive["model"], "KORVANE KD50080AT") << "padding left out";
    EXPECT_EQ(drive["serial"], "KV0A1B2C3D") << "leading blanks are the drive's own and stay out too";
    const report::Json& test = drive.at("tests").at(0);
    // The sizes are asserted before the entries are used by index, so a missing entry ends the
    // test instead of being read.
    ASSERT_EQ(test["earlier_results"].size(), 1u);
    ASSERT_EQ(test["bad_blocks"].size(), 1u);
    EXPECT_EQ(test["code"], "D01052");
    EXPECT_EQ(test["status"], "DONE");
    EXPECT_EQ(test["earlier_results"][0]["code"], "D20252");
    // Both results were recorded with verdict 2, yet D202 is a WARNING and D010 is DONE, so the
    // status cannot come from the verdict alone.
    EXPECT_EQ(test["earlier_results"][0]["status"], "WARNING");
    EXPECT_EQ(test["started"], "2004-06-01T10:00:00");
    EXPECT_EQ(test["ended"], "2004-06-01T10:00:22");
    // A reading of the BCD end time as binary would give 34 seconds, since 0x22 is 34.
    EXPECT_EQ(test["elapsed_seconds"], 22);
    const report::Json& block = test["bad_blocks"][0];
    EXPECT_EQ(block["lba"], 500);
    EXPECT_EQ(block["phase"], "Media Scan for Outer Area");
    EXPECT_EQ(block["sense_key"], 3);
    EXPECT_EQ(block["sense_code"], 0x11);
    EXPECT_EQ(block["restored"], true);
    EXPECT_FALSE(test.contains("exit_code")) << "interactive";
}

TEST(BuildReport, AnUnsavedQuickTestRecordOfTheAutomaticModeIsA198)
{
    report::RunRecorder recorder;
    recorder.DriveFound(Drive(0, ObservedKind::kSupported));
    // The recorder hears of A000 and of the failed save, never of A198. The report adds that
    // result itself and moves A000 to the earlier ones, as the automatic mode ends with exit code
    // 152, which is 0x98, the low byte of A198.
    QuickTest(recorder, 0xA000, 0, ObservedSave::kFailed);

    const report::Json document = report::BuildReport(Context({"S"}, 152), recorder.Run());
    EXPECT_EQ(Violations(document), "");
    const report::Json& test = document.at("drives").at(0).at("tests").at(0);
    ASSERT_EQ(test["earlier_results"].size(), 1u);
    EXPECT_EQ(test["code"], "A19852");
    EXPECT_EQ(test["status"], "FAIL");
    EXPECT_EQ(test["exit_code"], 152);
    EXPECT_EQ(test["earlier_results"][0]["code"], "A00052");
    EXPECT_EQ(test["record"]["saved"], false);
    EXPECT_EQ(document["run"]["mode"], "quick");
    EXPECT_EQ(document["run"]["exit_meaning"], "the test record could not be saved on the drive");
}

TEST(BuildReport, EveryKindOfPosition)
{
    report::RunRecorder recorder;
    recorder.DriveFound(Drive(0, ObservedKind::kSupported));
    recorder.DriveFound(Drive(1, ObservedKind::kNoDrive));
    recorder.DriveFound(Drive(2, ObservedKind::kOtherSupplier, "ORIONDISK OD8000A"));
    // The model carries an escape byte that would start a terminal sequence. It becomes a question
    // mark, and the printable "[2J" after it stays.
    recorder.DriveFound(Drive(3, ObservedKind::kNotSupported, "KORVANE KX99999\x1B[2J"));
    // The lock is reported after the drive was found as supported and takes precedence in its
    // classification.
    recorder.DriveLocked(0);

    const report::Json document = report::BuildReport(Context({}, 0), recorder.Run());
    EXPECT_EQ(Violations(document), "");
    const report::Json& drives = document["drives"];
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0]["classification"], "locked");
    EXPECT_EQ(drives[0]["reason"], "the drive is in the security locked mode");
    EXPECT_EQ(drives[1]["classification"], "none");
    // The recorder was given a model even for this empty position, so its absence is the report's
    // doing.
    EXPECT_FALSE(drives[1].contains("model"));
    EXPECT_EQ(drives[2]["classification"], "other_supplier");
    EXPECT_TRUE(drives[2]["log_address"].is_null());
    EXPECT_EQ(drives[3]["classification"], "not_supported");
    EXPECT_EQ(drives[3]["reason"], "a KORVANE model that this version does not support");
    EXPECT_EQ(drives[3]["model"], "KORVANE KX99999?[2J") << "no control byte of a drive passes";
    // An interactive run without a test gives no line at all; the automatic one in the next test
    // explains itself instead.
    EXPECT_TRUE(report::VerdictLines(document).empty()) << "no drive was tested";
}

TEST(VerdictLines, OneLinePerTestedDriveAndWhyAnAutomaticRunTestedNone)
{
    report::RunRecorder tested;
    tested.DriveFound(Drive(0, ObservedKind::kSupported));
    QuickTest(tested, 0xA101, 1, ObservedSave::kWritten);
    tested.DriveFound(Drive(1, ObservedKind::kSupported));
    tested.TestStarted(1, ObservedTest::kQuick);
    // No result is recorded for drive 1, so its line has ABORTED where the other has a verdict and
    // a code.
    tested.TestAborted(1);
    const std::vector<std::string> lines =
        report::VerdictLines(report::BuildReport(Context({}, 0), tested.Run()));
    ASSERT_EQ(lines.size(), 2u);
    // The line joins the trimmed identity, the status with the full code, the meaning of the code
    // and the address of the bad block.
    EXPECT_EQ(lines[0],
              "drive 0  KORVANE KD50080AT  KV0A1B2C3D  FAIL A10152  QUICK TEST: two or more bad blocks "
              "(automatic mode: one or more) (LBA 500)");
    EXPECT_EQ(lines[1],
              "drive 1  KORVANE KD50080AT  KV0A1B2C3D  ABORTED  QUICK TEST stopped by the user (F10)");

    // With "S" the run is automatic, so an untested drive still gets a line, with the exit code
    // and its meaning as the reason.
    report::RunRecorder other;
    other.DriveFound(Drive(0, ObservedKind::kOtherSupplier, "ORIONDISK OD8000A"));
    EXPECT_EQ(report::VerdictLines(report::BuildReport(Context({"S"}, 241), other.Run())),
              std::vector<std::string>{"drive 0  ORIONDISK OD8000A  KV0A1B2C3D  NOT TESTED  exit code "
                                       "241: drive 0 is not a KORVANE drive"});
}

}  // namespace
