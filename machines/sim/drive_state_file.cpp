/*
 * Carries what the drives keep between runs to and from a JSON file. Saving exports each drive's
 * state, keys it by place and writes the text in one replacement. Loading reads the file, parses
 * it, builds a SimDriveState for each drive named in it and imports that. The machine must have
 * its drives before loading, because serial numbers and LBA limits are checked against their
 * configurations. Below ParseDriveStates errors travel as exceptions; from there up they are
 * returned as text.
 */
#include "machines/sim/drive_state_file.h"

#include <algorithm>

#include "launch/input_file.h"
#include "launch/output_file.h"
#include "machines/sim/drive_config_json.h"
#include "machines/sim/json_fields.h"
#include "machines/sim/json_text.h"

namespace sim {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& message)
{
    throw DescriptionError(path + ": " + message);
}

nlohmann::json FaultToJson(const SectorFault& fault)
{
    return {{"lba", fault.lba},
            {"error", fault.error},
            {"senseKey", fault.senseKey},
            {"senseCode", fault.senseCode},
            {"staysBadAfterRewrite", fault.staysBadAfterRewrite}};
}

nlohmann::json StateToJson(const SimDrive& drive)
{
    const SimDriveState state = drive.ExportState();
    // Made an object explicitly: a default json value is null, and a drive without log pages
    // should be written with {}.
    nlohmann::json logs = nlohmann::json::object();
    for (const auto& [address, bytes] : state.logPages) {
        // Address 0xA0 becomes the key "0xA0", a form JsonUnsigned takes back on loading. The
        // sector keys below are decimal.
        logs[HexOf(&address, 1).insert(0, "0x")] = HexOf(bytes.data(), bytes.size());
    }
    nlohmann::json sectors = nlohmann::json::object();
    for (const auto& [lba, data] : state.rewrittenSectors) {
        sectors[std::to_string(lba)] = HexOf(data.data(), data.size());
    }
    nlohmann::json bad = nlohmann::json::array();
    for (const SectorFault& fault : state.badSectors) {
        bad.push_back(FaultToJson(fault));
    }
    // The configured serial is raw bytes, while JSON text has to be valid UTF-8; StateFromJson
    // converts it back before comparing.
    return {{"serial", ByteStringToUtf8(drive.Config().serial)},
            {"logPages", logs},
            {"rewrittenSectors", sectors},
            {"badSectors", bad}};
}

SimDriveState StateFromJson(const nlohmann::json& value, const std::string& path, const SimDrive& drive)
{
    JsonFields fields(value, path);
    std::string serial;
    fields.String("serial", serial);
    // Compared as bytes, the form the configuration holds. This keeps one drive's sectors and logs
    // from being loaded into another that now sits at the same place.
    if (JsonByteString(serial, fields.PathOf("serial")) != drive.Config().serial) {
        Fail(fields.PathOf("serial"), "belongs to another drive than the one at this place");
    }
    SimDriveState state;
    if (const nlohmann::json* logs = fields.Field("logPages")) {
        JsonFields pages(*logs, fields.PathOf("logPages"));
        for (const auto& [address, bytes] : logs->items()) {
            const std::string pagePath = pages.PathOf(address);
            state.logPages[static_cast<uint8_t>(JsonUnsigned(address, pagePath, 0xFF))] =
                ReadLogPage(*pages.Field(address), pagePath);
        }
    }
    if (const nlohmann::json* sectors = fields.Field("rewrittenSectors")) {
        JsonFields written(*sectors, fields.PathOf("rewrittenSectors"));
        for (const auto& [lba, bytes] : sectors->items()) {
            const std::string sectorPath = written.PathOf(lba);
            const std::vector<uint8_t> data = JsonBytes(*written.Field(lba), sectorPath);
            // The copy below takes its length from the data and writes into one sector's buffer,
            // so a longer value would run past its end and a shorter one leave the rest unwritten.
            if (data.size() != ata::kSectorBytes) {
                Fail(sectorPath, "a sector holds 512 bytes");
            }
            // An LBA at or past this drive's sector count is refused before an entry is made for
            // it.
            SectorData& sector =
                state.rewrittenSectors[JsonUnsigned(lba, sectorPath, drive.Config().sectorCount - 1)];
            std::copy(data.begin(), data.end(), sector.begin());
        }
    }
    fields.Array(
        "badSectors", [&state, &drive](const nlohmann::json& fault, const std::string& faultPath) {
            // Read by the same function as the faults of a machine description, so the LBA is
            // required here too and other fields left out mean an unreadable sector.
            state.badSectors.push_back(ReadSectorFault(fault, faultPath, drive.Config().sectorCount));
        });
    fields.RejectUnknown();
    return state;
}

}  // namespace

nlohmann::json DriveStatesToJson(const SimMachine& machine)
{
    nlohmann::json drives = nlohmann::json::object();
    for (const SimMachine::Drive& drive : machine.Drives()) {
        drives[drive.place.Name()] = StateToJson(*drive.drive);
    }
    return {{"drives", drives}};
}

void DriveStatesFromJson(SimMachine& machine, const nlohmann::json& state)
{
    JsonFields fields(state, "state");
    const nlohmann::json* drives = fields.Field("drives");
    // Stands before the early return, so that a state with a misspelled "drives" is an error
    // instead of passing as one without drives.
    fields.RejectUnknown();
    if (drives == nullptr) {
        return;
    }
    JsonFields places(*drives, fields.PathOf("drives"));
    // A drive the state does not name is left as it is. The state is built in full before
    // ImportState runs, so a bad field leaves its own drive untouched, while drives earlier in the
    // loop have theirs already.
    for (const SimMachine::Drive& drive : machine.Drives()) {
        if (const nlohmann::json* saved = places.Field(drive.place.Name())) {
            drive.drive->ImportState(
                StateFromJson(*saved, places.PathOf(drive.place.Name()), *drive.drive));
        }
    }
    // The loop above looks up only places the machine has, so a saved place without a drive shows
    // up only when the saved names are walked.
    for (const auto& [name, value] : drives->items()) {
        bool known = false;
        for (const SimMachine::Drive& drive : machine.Drives()) {
            known = known || drive.place.Name() == name;
        }
        if (!known) {
            Fail(places.PathOf(name), "no drive at this place in the machine");
        }
    }
}

std::string ParseDriveStates(SimMachine& machine, std::string_view text)
{
    try {
        DriveStatesFromJson(machine, ParseJsonText(text));
    } catch (const DescriptionError& e) {
        // Covers both text that does not parse and values that do not fit the machine; the second
        // handler takes errors thrown by the JSON library itself.
        return e.what();
    } catch (const nlohmann::json::exception& e) {
        return e.what();
    }
    return {};
}

std::string LoadDriveStates(SimMachine& machine, const std::string& path)
{
    const launch::InputFile file = launch::ReadInputFile(path);
    // On a first run nothing has been saved yet, so the drives keep the state they were built
    // with.
    if (file.missing) {
        return {};
    }
    if (!file.error.empty()) {
        return "state file " + file.error;
    }
    const std::string error = ParseDriveStates(machine, file.text);
    return error.empty() ? error : "state file " + path + ": " + error;
}

// Replaced whole: a run ended while the file is written leaves the old state.
std::string SaveDriveStates(const SimMachine& machine, const std::string& path)
{
    // dump(1) puts entries on lines of their own, indented by one space a level.
    const std::string error = launch::WriteAtomically(path, DriveStatesToJson(machine).dump(1) + "\n");
    if (!error.empty()) {
        return "state file: " + error;
    }
    return {};
}

}  // namespace sim
