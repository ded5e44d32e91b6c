/*
 * Checks that the state of simulated drives (log pages, rewritten sectors, bad sectors) survives
 * being written as JSON and read into a new machine of the same description, and that JSON which
 * does not fit that machine is refused with the path of the field at fault. The round trip runs
 * once through JSON text in memory and once through a file in a temporary directory. A refusal
 * reaches the tests in two ways: DriveStatesFromJson throws a DescriptionError, while
 * ParseDriveStates and LoadDriveStates return the message as a string.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "machines/sim/drive_state_file.h"
#include "machines/sim/json_fields.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"
#include "tests/support/temp_dir.h"

namespace {

// Two drives at different places, so that a state can name an empty place or give one drive's
// serial at the other's place. Only the slave starts with bad sectors, which tells its own faults
// from imported ones.
const char* const kMachine = R"({"controllers": [{"kind": "legacy-ide",
    "primary": {"master": {"serial": "SER-A"}},
    "secondary": {"slave": {"serial": "SER-B",
                            "faults": {"sectors": [{"lba": 9}, {"lba": 11}]}}}}]})";

sim::MachineDescription Description()
{
    sim::DescriptionParse parse = sim::ParseMachineDescription(kMachine);
    // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(parse.error, "");
    return parse.machine;
}

sim::SimDriveState SampleState()
{
    sim::SimDriveState state;
    // Two sectors of 512 bytes; the odd first byte set below makes a shifted page compare unequal.
    state.logPages[0xA0] = std::vector<uint8_t>(1024, 0x5A);
    state.logPages[0xA0][0] = 'X';
    sim::SectorData sector{};
    // The first and the last byte are marked, so a sector cut short or shifted at either end
    // shows.
    sector[0] = 0xDE;
    sector[511] = 0xAD;
    state.rewrittenSectors[12345] = sector;
    sim::SectorFault fault;
    fault.lba = 777;
    fault.staysBadAfterRewrite = true;
    state.badSectors.push_back(fault);
    return state;
}

TEST(SimMachineState, WhatOneRunLeavesTheNextFinds)
{
    sim::SimMachine first(Description());
    first.DriveAt({0, sim::kPrimaryChannel, sim::kMasterPosition})->ImportState(SampleState());
    // Dumping and parsing again takes the state through real JSON text instead of handing over the
    // value in memory.
    const nlohmann::json saved = nlohmann::json::parse(sim::DriveStatesToJson(first).dump());

    sim::SimMachine next(Description());
    sim::DriveStatesFromJson(next, saved);
    const sim::SimDriveState restored =
        next.DriveAt({0, sim::kPrimaryChannel, sim::kMasterPosition})->ExportState();
    const sim::SimDriveState expected = SampleState();
    EXPECT_EQ(restored.logPages, expected.logPages);
    EXPECT_EQ(restored.rewrittenSectors, expected.rewrittenSectors);
    // ASSERT, since the lines below index the first element.
    ASSERT_EQ(restored.badSectors.size(), 1u);
    EXPECT_EQ(restored.badSectors[0].lba, 777u);
    EXPECT_TRUE(restored.badSectors[0].staysBadAfterRewrite);

    const sim::SimDriveState other =
        next.DriveAt({0, sim::kSecondaryChannel, sim::kSlavePosition})->ExportState();
    // Two and not four: loading must not add the saved faults to those the description already
    // gave the slave.
    ASSERT_EQ(other.badSectors.size(), 2u) << "the slave keeps its own faults";
    EXPECT_EQ(saved["drives"]["c0.secondary.slave"]["serial"], "SER-B");
}

TEST(SimMachineState, AStateThatDoesNotFitTheMachineIsRefusedByField)
{
    const struct {
        const char* state;
        const char* message;
    } cases[] = {
        {R"({"drives": {"c1.primary.master": {"serial": "SER-A"}}})",
         "state.drives.c1.primary.master: no drive at this place"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-B"}}})",
         "state.drives.c0.primary.master.serial: belongs to another drive"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A", "rewrittenSectors": {"5": "00"}}}})",
         "state.drives.c0.primary.master.rewrittenSectors.5: a sector holds 512 bytes"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A", "badSectors": [{"lba": 156301488}]}}})",
         "state.drives.c0.primary.master.badSectors[0].lba: 156301488 is out of range"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A", "badSectors": [{"error": 64}]}}})",
         "state.drives.c0.primary.master.badSectors[0].lba: missing"},
        {R"({"disks": {}})", "state.disks: unknown field"},
    };
    for (const auto& c : cases) {
        // A new machine for each case, so that whatever a refused state left behind cannot affect
        // the next one.
        sim::SimMachine machine(Description());
        try {
            sim::DriveStatesFromJson(machine, nlohmann::json::parse(c.state));
            ADD_FAILURE() << c.state << " was accepted";
        } catch (const sim::DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Text a library would take in its own way (a number beyond a double, the
// last of two equal keys) or a log page no log address holds is refused by
// field, as every other misfit is.
TEST(SimMachineState, HostileStateTextIsRefusedByField)
{
    // Two hex digits per byte: 255 * 512 + 1 = 130561 bytes, one more than 255 sectors hold, make
    // 261122 digits.
    const std::string tooLongPage(2 * (255 * 512 + 1), '0');
    const struct {
        std::string state;
        const char* message;
    } cases[] = {
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A", "badSectors": [{"lba": 1e400}]}}})",
         "drives.c0.primary.master.badSectors[0].lba: a number too large to hold"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A"}, "c0.primary.master": {"serial": "SER-B"}}})",
         "drives.c0.primary.master: given twice in one object"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A", "logPages": {"0xA0": ")" + tooLongPage +
             R"("}}}})",
         "state.drives.c0.primary.master.logPages.0xA0: at most 255 sectors"},
        {R"({"drives": {"c0.primary.master": {"serial": "SER-A", "badSectors": [{"lbaa": 5}]}}})",
         "state.drives.c0.primary.master.badSectors[0].lbaa: unknown field"},
    };
    for (const auto& c : cases) {
        sim::SimMachine machine(Description());
        // The raw text goes in, because a key given twice can no longer be seen once the text has
        // become a JSON object.
        const std::string error = sim::ParseDriveStates(machine, c.state);
        // The failure message shows only the start of the state, as the case with the long page
        // runs to over 261000 characters.
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.state.substr(0, 120) << "\n -> " << error;
    }
}

TEST(SimMachineState, AMissingFileIsAFirstRunAndASavedFileLoads)
{
    const support::TempDir dir("hdvx-sim-state");
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Path("state.json");
    sim::SimMachine first(Description());
    EXPECT_EQ(sim::LoadDriveStates(first, path), "");
    first.DriveAt({0, sim::kPrimaryChannel, sim::kMasterPosition})->ImportState(SampleState());
    ASSERT_EQ(sim::SaveDriveStates(first, path), "");

    sim::SimMachine next(Description());
    ASSERT_EQ(sim::LoadDriveStates(next, path), "");
    EXPECT_EQ(next.DriveAt({0, sim::kPrimaryChannel, sim::kMasterPosition})->ExportState().logPages,
              SampleState().logPages);

    // The temporary stream is closed at the end of this statement, so the broken text is in the
    // file before the load reads it.
    std::ofstream(path) << "{\"drives\": ";
    EXPECT_NE(sim::LoadDriveStates(next, path).find("not valid JSON"), std::string::npos);
}

}  // namespace
