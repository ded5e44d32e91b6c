/*
 * Builds the JSON text of a shelf run from the supervisor's results, the run's facts and the
 * skipped devices. DriveEntry turns one result into an object and nests the child's own report in
 * it, and ShelfReportJson gathers these under the run's fields. Values that are not known become
 * null, so the keys of an entry do not change from drive to drive.
 */
#include "shelf/shelf_report.h"

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "shelf/shelf_table.h"

namespace shelf {

namespace {

using nlohmann::json;

std::string Utc(long long seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    // The trailing Z is right because gmtime_r gives UTC; 0 seconds becomes 1970-01-01T00:00:00Z.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

json OrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

json ChildReport(const std::string& text)
{
    if (text.empty()) {
        return nullptr;
    }
    // With exceptions turned off, a malformed report comes back as a discarded value. It becomes
    // null below, so a broken child report costs that one field and not the combined report.
    json report = json::parse(text, nullptr, false);
    return report.is_discarded() ? json(nullptr) : report;
}

json DriveEntry(const DriveResult& result)
{
    const DriveRow& row = result.row;
    json entry = {
        {"given", row.given},
        {"name", row.name},
        {"model", OrNull(Cp437Text(row.model))},
        {"serial", OrNull(Cp437Text(row.serial))},
        {"status", StatusKey(row.status)},
        {"code", OrNull(row.code)},
        {"detail", row.detail},
        {"exit_code", row.exitCode ? json(*row.exitCode) : json(nullptr)},
        {"signal", row.signal != 0 ? json(row.signal) : json(nullptr)},
        {"stop_requested", row.stopAsked},
        {"elapsed_seconds", nullptr},
        {"messages", row.messages},
        {"report", ChildReport(result.report)},
    };
    // Both times are needed for a difference; a drive that never started keeps the null set above.
    if (row.started && row.ended) {
        entry["elapsed_seconds"] = std::chrono::duration<double>(*row.ended - *row.started).count();
    }
    return entry;
}

}  // namespace

std::string ShelfReportJson(const ShelfRunFacts& run, const std::vector<DriveResult>& results,
                            const std::vector<SkippedDevice>& skipped)
{
    json drives = json::array();
    std::vector<DriveRow> rows;
    for (const DriveResult& result : results) {
        drives.push_back(DriveEntry(result));
        // StatusSummary takes plain rows, so they are copied out of the results here.
        rows.push_back(result.row);
    }
    json skippedList = json::array();
    for (const SkippedDevice& device : skipped) {
        skippedList.push_back({{"device", device.device}, {"reason", device.reason}});
    }
    const json report = {
        {"format", "hdvx-shelf-report"},  {"version", 1},
        {"launcher", run.launcher},       {"hdvx_arguments", run.hdvxArguments},
        {"started", Utc(run.started)},    {"ended", Utc(run.ended)},
        {"stopped", run.stopped},         {"exit_status", run.exitStatus},
        {"summary", StatusSummary(rows)}, {"drives", drives},
        {"skipped", skippedList},
    };
    // Names and messages come from outside: bytes that are no UTF-8 are replaced.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace shelf
