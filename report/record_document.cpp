/*
 * Renders one decoded record in two forms from the same fields: a JSON document that keeps raw
 * numbers beside their names, and a block of labelled text lines. Both go through the same small
 * helpers for clock times, drive map states and the question whether a test ran, so the two forms
 * agree on these. The record arrives already decoded, and no state is kept between calls.
 */
#include "report/record_document.h"

#include <cstdio>

#include "report/drive_text.h"
#include "report/result_meaning.h"
#include "report/result_text.h"

namespace report {

namespace {

// A format with fewer than three conversions ignores the surplus arguments, which is why callers
// with one value pass zeros for the rest. The buffer has room for the widest case, since three
// 32-bit numbers and two colons take 32 characters.
std::string Format(const char* format, unsigned a, unsigned b, unsigned c)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string TimeText(const ClockTime& t)
{
    return Format("%02u:%02u:%02u", t.hours, t.minutes, t.seconds);
}

// Hours carry no leading zero, so a duration looks different from a time of day: 1 hour, 5 minutes
// and 9 seconds gives "1:05:09" here and "01:05:09" from TimeText.
std::string ElapsedText(const ClockTime& t)
{
    return Format("%u:%02u:%02u", t.hours, t.minutes, t.seconds);
}

// The qualified call is needed: inside the unnamed namespace a plain Seconds would find this
// one-argument function, which hides the three-argument one in report.
uint32_t Seconds(const ClockTime& t) { return report::Seconds(t.hours, t.minutes, t.seconds); }

std::string WrittenText(const record::DecodedRecord& rec, char separator)
{
    const RtcDate& d = rec.writtenDate;
    const RtcTime& t = rec.writtenTime;
    // ClockText is given the year as two bytes, high byte first, so 2004 (0x07D4) is passed as
    // 0x07 and 0xD4.
    return ClockText({static_cast<uint8_t>(d.year >> 8), static_cast<uint8_t>(d.year), d.month, d.day},
                     {t.hours, t.minutes, t.seconds}, separator);
}

std::string HexByte(unsigned value) { return Format("0x%02X", value, 0, 0); }

// Any state without a name of its own gives "invalid", so a damaged map still prints.
std::string_view MapStateName(uint8_t state)
{
    switch (state) {
    case 0:
        return "empty";
    case 1:
        return "drive";
    case 10:
        return "tested";
    case 15:
        return "unknown";
    default:
        return "invalid";
    }
}

bool Ran(const ClockTime& start, const ClockTime& end, const ClockTime& elapsed)
{
    // One nonzero time is enough, so a test that started at midnight still counts once its end or
    // elapsed time is set. All three at zero means that the test was not run.
    return Seconds(start) != 0 || Seconds(end) != 0 || Seconds(elapsed) != 0;
}

Json TestTimesJson(const ClockTime& start, const ClockTime& end, const ClockTime& elapsed)
{
    if (!Ran(start, end, elapsed)) {
        // A null keeps the test's key in the document, so scripts can tell "not run" from a test
        // with zero seconds.
        return nullptr;
    }
    return Json{
        {"started", TimeText(start)}, {"ended", TimeText(end)}, {"elapsed_seconds", Seconds(elapsed)}};
}

Json EntryJson(const record::DecodedEntry& entry)
{
    return Json{{"lba", entry.lba},          {"phase", PhaseName(entry.phase)},
                {"phase_code", entry.phase}, {"command", entry.command},
                {"error", entry.error},      {"status", entry.status},
                {"restored", entry.restored}};
}

// The name comes with its own padding to 16 characters, because the text is appended directly
// behind it and must line up with the other labels.
std::string TestTimesText(const char* name, const ClockTime& start, const ClockTime& end,
                          const ClockTime& elapsed)
{
    std::string line = std::string(name);
    if (!Ran(start, end, elapsed)) {
        return line + "not run\n";
    }
    return line + "started " + TimeText(start) + ", ended " + TimeText(end) + ", elapsed " +
           ElapsedText(elapsed) + "\n";
}

std::string EntryText(std::size_t index, const record::DecodedEntry& entry)
{
    // The index counts from 0 and the printed list from 1. The phase number is printed beside its
    // name because the name can be empty or shared by two phases.
    return "  " + std::to_string(index + 1) + ". LBA " + std::to_string(entry.lba) + ", " +
           std::string(PhaseName(entry.phase)) + " (phase " + std::to_string(entry.phase) +
           "), command " + HexByte(entry.command) + ", error " + HexByte(entry.error) + ", status " +
           HexByte(entry.status) + (entry.restored ? ", restored" : ", not restored") + "\n";
}

}  // namespace

Json RecordJson(const record::DecodedRecord& rec, const Json& source, uint8_t logAddress)
{
    // The array index is the drive position, so the loop must run upwards from 0.
    Json map = Json::array();
    for (int position = 0; position < 4; ++position) {
        map.push_back(MapStateName(record::DriveMapState(rec.driveMap, position)));
    }
    Json entries = Json::array();
    for (const record::DecodedEntry& entry : rec.entries) {
        entries.push_back(EntryJson(entry));
    }
    Json out{{"format", "hdvx-record"}, {"format_version", kRecordFormatVersion}, {"source", source}};
    // Both branches are wrapped in Json because the conditional operator needs one common type.
    out["log_address"] = logAddress == 0 ? Json(nullptr) : Json(logAddress);
    // The stored entry count and the decoded entries are written separately and are not compared,
    // so a reader must not take one for the length of the other.
    out["record"] = Json{
        {"signature", "XTHDVX"},
        {"version", VersionText(rec.versionMajor, rec.versionMinor)},
        {"model", DriveText(rec.model)},
        {"serial", DriveText(rec.serial)},
        {"firmware", DriveText(rec.firmware)},
        {"position", rec.position},
        {"drive_map",
         Json{{"value", Format("0x%04X", rec.driveMap, 0, 0)}, {"positions", std::move(map)}}},
        {"code", CodeText(rec.resultCode, rec.codeSuffix)},
        {"result_code", ResultCodeText(rec.resultCode)},
        {"status", ResultStatus(rec.resultCode, rec.verdict)},
        {"meaning", ResultMeaning(rec.resultCode)},
        {"bad_block_count", rec.badBlockCount},
        {"quick", TestTimesJson(rec.quickStart, rec.quickEnd, rec.quickElapsed)},
        {"comprehensive", TestTimesJson(rec.compStart, rec.compEnd, rec.compElapsed)},
        {"total_elapsed_seconds", Seconds(rec.totalElapsed)},
        {"written", WrittenText(rec, 'T')},
        {"entry_count", rec.entryCount},
        {"bad_blocks", std::move(entries)},
    };
    return out;
}

std::string RecordText(const record::DecodedRecord& rec, const std::string& sourceText,
                       uint8_t logAddress)
{
    std::string text = "HDVX test record from " + sourceText;
    // The address is optional in the heading, but the line break is not: each branch ends the line
    // itself.
    text += logAddress == 0 ? "\n" : ", SMART log " + HexByte(logAddress) + "\n";
    text += "Signature:      XTHDVX, version " + VersionText(rec.versionMajor, rec.versionMinor) + "\n";
    text += "Drive:          " + DriveText(rec.model) + ", serial " + DriveText(rec.serial) +
            ", firmware " + DriveText(rec.firmware) + ", position " + std::to_string(rec.position) +
            "\n";
    text += "Drive map:      " + Format("0x%04X", rec.driveMap, 0, 0) + " (";
    for (int position = 0; position < 4; ++position) {
        // The separator goes before each position except the first, which gives a form like "0
        // drive, 1 empty, 2 empty, 3 empty".
        text += (position == 0 ? "" : ", ") + std::to_string(position) + " " +
                std::string(MapStateName(record::DriveMapState(rec.driveMap, position)));
    }
    text += ")\n";
    text += "Result:         " + std::string(ResultStatus(rec.resultCode, rec.verdict)) + " " +
            CodeText(rec.resultCode, rec.codeSuffix) + "  " + ResultMeaning(rec.resultCode) + "\n";
    text += "Bad blocks:     " + std::to_string(rec.badBlockCount) + " in the last test\n";
    text += TestTimesText("QUICK TEST:     ", rec.quickStart, rec.quickEnd, rec.quickElapsed);
    text += TestTimesText("COMPREHENSIVE:  ", rec.compStart, rec.compEnd, rec.compElapsed);
    text += "Total elapsed:  " + ElapsedText(rec.totalElapsed) + "\n";
    text += "Written:        " + WrittenText(rec, ' ') + "\n";
    text += "Entries:        " + std::to_string(rec.entryCount) + "\n";
    for (std::size_t i = 0; i < rec.entries.size(); ++i) {
        text += EntryText(i, rec.entries[i]);
    }
    return text;
}

}  // namespace report
