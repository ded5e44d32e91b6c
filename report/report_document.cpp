/*
 * Turns the observations of a run into one nested JSON report, from the run down to drives, tests,
 * results, bad blocks and SMART reads. The run mode comes from HDVX's own command line parser and
 * decides whether the run was automatic. For an automatic run the exit code is passed down to the
 * last test of each drive, where it is written out and may add a result. The observations are read
 * but not changed, and keys that have nothing to tell are mostly left out instead of set to null.
 */
#include "report/report_document.h"

#include <cstdio>

#include "app/program_entry.h"
#include "app/result_codes.h"
#include "record/record_decoder.h"
#include "record/test_record.h"
#include "report/drive_text.h"
#include "report/result_meaning.h"
#include "report/result_text.h"

namespace report {

namespace {

// Asks ParseCommandLine itself, so the report cannot disagree with HDVX about the mode. The parser
// takes arguments as main does, so a program name goes in front and a null pointer behind; one
// argument gives a count of 2 and three pointers.
RunMode ModeOf(const std::vector<std::string>& hdvxArguments)
{
    std::vector<std::string> arguments = hdvxArguments;
    arguments.insert(arguments.begin(), "HDVX");
    std::vector<char*> argv;
    // The pointers lead into the local strings, so they are collected only after the insertion,
    // which moves the elements. They are good until this function returns.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// A parameter error counts as not automatic, just like an interactive run.
bool IsAutomatic(RunMode mode) { return mode == kRunQuickOnly || mode == kRunQuickThenComprehensive; }

std::string_view KindName(const DriveObservation& drive)
{
    // The lock is tested first and hides the kind, so a locked drive of a supported model reads
    // "locked".
    if (drive.locked) {
        return "locked";
    }
    // There is no default, so a compiler can warn when a new kind has no case. The last kind
    // leaves the switch and shares the return below it.
    switch (drive.kind) {
    case platform::ObservedKind::kSupported:
        return "supported";
    case platform::ObservedKind::kOtherSupplier:
        return "other_supplier";
    case platform::ObservedKind::kNotSupported:
        return "not_supported";
    case platform::ObservedKind::kNoDrive:
        break;
    }
    return "none";
}

// An empty view means that there is nothing to explain, and DriveReport then leaves out the key.
std::string_view KindReason(const DriveObservation& drive)
{
    if (drive.locked) {
        return "the drive is in the security locked mode";
    }
    if (drive.kind == platform::ObservedKind::kNotSupported) {
        return "a KORVANE model that this version does not support";
    }
    return {};
}

std::string_view SmartStatusName(platform::ObservedSmartStatus status)
{
    switch (status) {
    case platform::ObservedSmartStatus::kGood:
        return "good";
    case platform::ObservedSmartStatus::kThresholdExceeded:
        return "threshold_exceeded";
    case platform::ObservedSmartStatus::kUnavailable:
        break;
    }
    return "unavailable";
}

std::string_view SaveOutcomeName(platform::ObservedSave outcome)
{
    switch (outcome) {
    case platform::ObservedSave::kWritten:
        return "written";
    case platform::ObservedSave::kForeignLogLeft:
        return "foreign_log_left";
    case platform::ObservedSave::kFailed:
        return "failed";
    case platform::ObservedSave::kNotKept:
        break;
    }
    return "not_kept";
}

// The observed register bytes are made into a record entry and decoded again, so the LBA, phase
// and codes come from the record's own decoder and not from a second reading of the registers
// here. The sense values and the restored flag are taken from the observation.
Json BadBlockJson(const ObservedBadBlockState& state)
{
    RegSnapshot issued;
    RegSnapshot returned;
    // std::copy checks no bounds, so each snapshot must be at least as long as the observed array.
    std::copy(std::begin(state.block.issued), std::end(state.block.issued), issued.bytes);
    std::copy(std::begin(state.block.returned), std::end(state.block.returned), returned.bytes);
    const record::DecodedEntry entry = record::DecodeEntry(record::MakeBadBlockEntry(issued, returned));
    return Json{
        {"lba", entry.lba},
        {"phase", PhaseName(entry.phase)},
        {"phase_code", entry.phase},
        {"command", entry.command},
        {"error", entry.error},
        {"status", entry.status},
        {"sense_key", state.block.senseKey},
        {"sense_code", state.block.senseCode},
        {"restored", state.restored},
    };
}

Json SmartJson(const ObservedSmartRead& read)
{
    Json attributes = Json::array();
    for (const platform::ObservedSmartAttribute& attribute : read.attributes) {
        // A slot with id 0 holds no attribute.
        if (attribute.id == 0) {
            continue;
        }
        // Bit 0 of the flags marks a pre-failure attribute: 0x33 gives true, 0x32 gives false.
        attributes.push_back(Json{
            {"id", attribute.id},
            {"pre_failure", (attribute.flags & 0x01) != 0},
            {"value", attribute.current},
            {"worst", attribute.worst},
            {"threshold", attribute.threshold},
        });
    }
    Json check{{"check", read.check == platform::ObservedSmartCheck::kPre ? "pre" : "post"},
               {"status", SmartStatusName(read.status)}};
    // Tests the list as read, not the filtered one. A read without attributes has no such key,
    // while a read whose slots all have id 0 has an empty array.
    if (!read.attributes.empty()) {
        check["attributes"] = std::move(attributes);
    }
    return check;
}

Json ResultJson(const ObservedResult& result)
{
    return Json{
        {"code", CodeText(result.code, result.suffix)},
        {"result_code", ResultCodeText(result.code)},
        {"status", ResultStatus(result.code, result.verdict)},
        {"meaning", ResultMeaning(result.code)},
    };
}

// An automatic run ends with exit code 152 when the record of its QUICK TEST
// could not be saved, without recording a new code; the report gives it the
// code the interactive program records then.
std::vector<ObservedResult> ResultsOf(const TestObservation& test, bool lastOfAutomaticRun, int exitCode)
{
    // Works on a copy, since a result may be added that was never observed.
    std::vector<ObservedResult> results = test.results;
    // The low byte alone tells a failed save, whichever test the high byte stands for. When the
    // last result already says so, no second one is added.
    const bool savedLast =
        !results.empty() && static_cast<uint8_t>(results.back().code) == resultcode::kSaveRecordFailed;
    if (lastOfAutomaticRun && exitCode == resultcode::kSaveRecordFailed && !results.empty() &&
        !savedLast) {
        // The stage goes into the high byte and the failure into the low one, so exit code 152
        // (0x98) gives a code that ends in 98.
        const uint8_t stage = test.test == platform::ObservedTest::kQuick ? resultcode::kQuickFailed
                                                                          : resultcode::kCompFailed;
        // Starting from the last result keeps its other fields, such as the suffix. Verdict 1
        // makes ResultStatus say FAIL.
        ObservedResult failed = results.back();
        failed.code = static_cast<uint16_t>(stage << 8 | resultcode::kSaveRecordFailed);
        failed.verdict = 1;
        results.push_back(failed);
    }
    return results;
}

Json RecordJson(const TestObservation& test)
{
    // Without a save observation the key is still written, so "not_attempted" can be told from a
    // save that failed.
    if (!test.save) {
        return Json{{"outcome", "not_attempted"}, {"saved", false}};
    }
    // Only kWritten counts as saved; a foreign log left in place does not.
    Json record{{"outcome", SaveOutcomeName(test.save->outcome)},
                {"saved", test.save->outcome == platform::ObservedSave::kWritten}};
    if (test.save->logAddress != 0) {
        record["log_address"] = test.save->logAddress;
    }
    return record;
}

Json TestJson(const TestObservation& test, bool lastOfAutomaticRun, int exitCode)
{
    Json out{{"test", test.test == platform::ObservedTest::kQuick ? "quick" : "comprehensive"},
             {"aborted", test.aborted}};
    const std::vector<ObservedResult> results = ResultsOf(test, lastOfAutomaticRun, exitCode);
    // The last result stands for the whole test and its fields go directly into the test object;
    // those before it are listed in order. With 0xD202 followed by 0xD010, the test shows D010 and
    // the earlier list holds D202. Without results, both the fields and the list are absent.
    if (!results.empty()) {
        out.update(ResultJson(results.back()));
        Json earlier = Json::array();
        for (std::size_t i = 0; i + 1 < results.size(); ++i) {
            earlier.push_back(ResultJson(results[i]));
        }
        out["earlier_results"] = std::move(earlier);
    }
    if (lastOfAutomaticRun) {
        out["exit_code"] = exitCode;
    }
    // Times are optional, and without them all three keys are missing. The elapsed time is the
    // observed one and is not worked out from start and end, so the two need not match exactly.
    if (test.times) {
        out["started"] = ClockText(test.times->startDate, test.times->startTime);
        out["ended"] = ClockText(test.times->endDate, test.times->endTime);
        const platform::ObservedClockTime& elapsed = test.times->elapsed;
        out["elapsed_seconds"] = Seconds(elapsed.hours, elapsed.minutes, elapsed.seconds);
    }
    Json badBlocks = Json::array();
    for (const ObservedBadBlockState& state : test.badBlocks) {
        badBlocks.push_back(BadBlockJson(state));
    }
    // Written even when empty, as is the SMART list, so scripts can loop over both without a test.
    out["bad_blocks"] = std::move(badBlocks);
    Json smart = Json::array();
    for (const ObservedSmartRead& read : test.smart) {
        smart.push_back(SmartJson(read));
    }
    out["smart"] = std::move(smart);
    out["record"] = RecordJson(test);
    return out;
}

}  // namespace

// Any mode without a name of its own falls through to "parameter-error".
std::string RunModeName(const std::vector<std::string>& hdvxArguments)
{
    switch (ModeOf(hdvxArguments)) {
    case kRunInteractive:
        return "interactive";
    case kRunQuickOnly:
        return "quick";
    case kRunQuickThenComprehensive:
        return "quick-then-comprehensive";
    case kRunParameterError:
        break;
    }
    return "parameter-error";
}

Json DriveReport(const DriveObservation& drive, bool automatic, int exitCode)
{
    Json out{{"position", drive.position}, {"classification", KindName(drive)}};
    if (const std::string_view reason = KindReason(drive); !reason.empty()) {
        out["reason"] = reason;
    }
    // An empty position has no identity to show. The test looks at the kind and not at the lock,
    // so a locked drive with any other kind still gets its model and serial.
    if (drive.kind != platform::ObservedKind::kNoDrive) {
        out["model"] = DriveText(drive.model);
        out["serial"] = DriveText(drive.serial);
        out["firmware"] = DriveText(drive.firmware);
        out["capacity_sectors"] = drive.capacity;
        out["lba48"] = drive.lba48;
        out["log_address"] = drive.logAddress == 0 ? Json(nullptr) : Json(drive.logAddress);
    }
    Json tests = Json::array();
    for (std::size_t i = 0; i < drive.tests.size(); ++i) {
        // The exit code belongs to the run, and only the last test can have produced it: with a
        // QUICK and a COMPREHENSIVE TEST it goes to the second.
        const bool last = automatic && i + 1 == drive.tests.size();
        tests.push_back(TestJson(drive.tests[i], last, exitCode));
    }
    out["tests"] = std::move(tests);
    return out;
}

Json BuildReport(const RunContext& context, const ObservedRun& run)
{
    const bool automatic = IsAutomatic(ModeOf(context.hdvxArguments));
    // The underscore sets this object apart from the run parameter.
    Json run_{{"mode", RunModeName(context.hdvxArguments)},
              {"command_line", context.commandLine},
              {"hdvx_arguments", context.hdvxArguments},
              {"exit_code", context.exitCode}};
    if (automatic) {
        run_["exit_meaning"] = ExitMeaning(context.exitCode);
    }
    Json drives = Json::array();
    for (const DriveObservation& drive : run.drives) {
        drives.push_back(DriveReport(drive, automatic, context.exitCode));
    }
    return Json{
        {"format", "hdvx-report"},
        {"format_version", kFormatVersion},
        {"program",
         {{"name", context.program},
          {"hdvx_version", VersionText(record::kVersionMajor, record::kVersionMinor)}}},
        {"machine", context.machine},
        {"run", std::move(run_)},
        {"drives", std::move(drives)},
    };
}

}  // namespace report
