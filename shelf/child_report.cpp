/*
 * Reads a few strings from a child's JSON text and tolerates whatever is wrong with it. The text
 * is parsed, checked for its format name and searched for drive 0; a failure on the way returns
 * the facts empty, and a missing field leaves just its own string empty.
 */
#include "shelf/child_report.h"

#include <nlohmann/json.hpp>

namespace shelf {

namespace {

using nlohmann::json;

std::string StringField(const json& object, const char* name)
{
    const auto field = object.find(name);
    return field != object.end() && field->is_string() ? field->get<std::string>() : std::string();
}

const json* DriveZero(const json& report)
{
    const auto drives = report.find("drives");
    if (drives == report.end() || !drives->is_array()) {
        return nullptr;
    }
    for (const json& drive : *drives) {
        const auto position = drive.find("position");
        if (drive.is_object() && position != drive.end() && *position == 0) {
            return &drive;
        }
    }
    return nullptr;
}

}  // namespace

ChildReportFacts ReadChildReport(const std::string& text)
{
    ChildReportFacts facts;
    // With exceptions off, malformed text gives a discarded value, which is not an object and
    // fails the next check.
    const json report = json::parse(text, nullptr, false);
    if (!report.is_object() || StringField(report, "format") != "hdvx-report") {
        return facts;
    }
    const json* drive = DriveZero(report);
    if (drive == nullptr) {
        return facts;
    }
    facts.model = StringField(*drive, "model");
    facts.serial = StringField(*drive, "serial");
    const auto tests = drive->find("tests");
    if (tests != drive->end() && tests->is_array() && !tests->empty() && tests->back().is_object()) {
        // Only the last test counts: if it has no code, an earlier test's code is not used
        // instead.
        facts.code = StringField(tests->back(), "code");
    }
    return facts;
}

}  // namespace shelf
