// Every result code end to end, as a user meets it outside the screen: the
// run of hdvx-sim with --report and --state, the report checked against its
// schema and for the code, its meaning and the bad blocks, the verdict line,
// and the drive read back with hdvx-record, which must tell the same code,
// times and entries as the report when the record was saved.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_pc.h"
#include "tests/e2e/program_fixture.h"
#include "tests/support/json_schema.h"
#include "tests/support/text_file.h"

namespace {

using nlohmann::json;

const sim::DrivePlace kPrimaryMaster{0, 0, 0};

struct ReportCase {
    const char* name;
    const char* machine;
    // Keys after the disclaimer; an empty list with arguments is automatic.
    std::vector<std::string> keys;
    std::vector<std::string> arguments;
    // The nth record write of the run fails (the drive stops with DF).
    int failingLogWrite = 0;
    int exitCode = 0;
    const char* code;
    const char* status;
    const char* meaning;
    // The bad blocks of all the drive's tests, in order.
    std::vector<uint64_t> lbas;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> WithQuit(std::vector<std::string> keys)
{
    keys.insert(keys.end(), {"ESC", "ENTER"});
    return keys;
}

const std::vector<std::string> kQuick = {"S"};

std::vector<ReportCase> Cases()
{
    return {
        {"A000", "clean", WithQuit({"ENTER", "ESC", "ENTER"}), {}, 0, 0, "A00051", "PASS", "QUICK TEST passed", {}},
        {"A101", "bad-blocks-outer-2", WithQuit({"ENTER", "ENTER"}), {}, 0, 0, "A10151", "FAIL",
         "QUICK TEST: two or more bad blocks (automatic mode: one or more)", {100000, 200000}},
        {"A103", "buffer-mismatch-with-sense", WithQuit({"ENTER", "ENTER"}), {}, 0, 0, "A10351", "FAIL",
         "QUICK TEST: buffer compare mismatch", {0}},
        {"A104", "timeout", {}, kQuick, 0, 4, "A10451", "FAIL", "QUICK TEST: drive timed out or not ready", {}},
        {"A105", "hardware-error", {}, kQuick, 0, 5, "A10551", "FAIL", "QUICK TEST: hardware error", {}},
        {"A106", "smart-threshold-exceeded", WithQuit({"ENTER", "ENTER"}), {}, 0, 0, "A10651", "FAIL",
         "QUICK TEST: Pre-SMART Check failed", {}},
        {"A107", "smart-exceeded-post-quick", {}, kQuick, 0, 7, "A10751", "FAIL",
         "QUICK TEST: Post-SMART Check failed", {}},
        {"A108", "buffer-mismatch", WithQuit({"ENTER", "ENTER"}), {}, 0, 0, "A10851", "FAIL",
         "QUICK TEST: Buffer Write/Read Test failed", {}},
        {"A131", "smart-attribute-at-threshold", {}, kQuick, 0, 49, "A13181", "FAIL",
         "QUICK TEST: a SMART attribute is at or below its threshold", {}},
        {"A199", "error-info-fails-in-test", WithQuit({"ENTER", "ENTER"}), {}, 0, 0, "A19951", "FAIL",
         "QUICK TEST: any other failure, or the drive's error-information command failed", {}},
        {"A198", "log-unwritable", WithQuit({"ENTER", "ENTER"}), {}, 0, 0, "A19851", "FAIL",
         "QUICK TEST: the test record could not be saved on the drive", {}},
        {"A198 automatic", "log-unwritable", {}, kQuick, 0, 152, "A19851", "FAIL",
         "QUICK TEST: the test record could not be saved on the drive", {}},
        {"D202", "bad-block-outer", WithQuit({"ENTER", "ESC", "ENTER"}), {}, 0, 0, "D20251", "WARNING",
         "QUICK TEST found one bad block (WARNING)", {100000}},
        {"D010", "bad-block-outer", WithQuit({"ENTER", "ENTER", "ESC", "ENTER"}), {}, 0, 0, "D01051", "DONE",
         "that bad block was restored; only the QUICK TEST was run", {100000}},
        {"D111", "stays-bad-outer", WithQuit({"ENTER", "ENTER", "ENTER"}), {}, 0, 0, "D11151", "DONE",
         "restoring the QUICK TEST's bad block failed", {100000}},
        {"D198", "bad-block-outer", WithQuit({"ENTER", "ENTER", "ESC", "ENTER", "ENTER"}), {}, 2, 0, "D19851", "DONE",
         "the test record could not be saved after the QUICK TEST's restoration step", {100000}},
        {"B000", "clean", {}, {"S", "C"}, 0, 0, "B00051", "PASS", "COMPREHENSIVE TEST passed", {}},
        {"B101", "bad-blocks-comp-5", WithQuit({"ENTER", "ENTER", "ENTER"}), {}, 0, 0, "B10151", "FAIL",
         "COMPREHENSIVE TEST: five or more bad blocks, or any after a QUICK TEST bad block (automatic mode: one or "
         "more)",
         {3000000, 4000000, 5000000, 6000000, 7000000}},
        {"B105", "hardware-error-comp", {}, {"S", "C"}, 0, 5, "B10551", "FAIL", "COMPREHENSIVE TEST: hardware error",
         {}},
        {"B198", "clean", WithQuit({"ENTER", "ENTER", "ENTER"}), {}, 2, 0, "B19851", "FAIL",
         "COMPREHENSIVE TEST: the test record could not be saved on the drive", {}},
        {"E202", "bad-blocks-comp-3", WithQuit({"ENTER", "ENTER", "ESC", "ENTER"}), {}, 0, 0, "E20251", "WARNING",
         "COMPREHENSIVE TEST found one to four bad blocks (WARNING)", {3000000, 4000000, 5000000}},
        {"E010", "bad-blocks-comp-3", WithQuit({"ENTER", "ENTER", "ENTER", "ENTER"}), {}, 0, 0, "E01051", "DONE",
         "the COMPREHENSIVE TEST's bad blocks were restored", {3000000, 4000000, 5000000}},
        {"E111", "stays-bad-comp", WithQuit({"ENTER", "ENTER", "ENTER", "ENTER"}), {}, 0, 0, "E11151", "DONE",
         "restoring the COMPREHENSIVE TEST's bad blocks failed", {4000000}},
        {"E198", "bad-blocks-comp-3", WithQuit({"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}), {}, 3, 0, "E19851",
         "DONE", "the test record could not be saved after the COMPREHENSIVE TEST's restoration step",
         {3000000, 4000000, 5000000}},
    };
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int Status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

std::string TimeOfDay(const json& stamp) { return stamp.get<std::string>().substr(11); }

class ReportScenario : public e2e::ProgramFixture, public ::testing::WithParamInterface<ReportCase> {
protected:
    ReportScenario() : ProgramFixture("hdvx-report", {e2e::kSimProgram, e2e::kRecordProgram}) {}

    // The machine, with its failing record write, as a file for both programs.
    void WriteMachine(const ReportCase& c)
    {
        const bool interactive = c.arguments.empty();
        e2e::Setup setup{e2e::BuiltinMachine(c.machine), e2e::KeyScript(interactive, c.keys), c.arguments, {}, {}};
        if (c.failingLogWrite != 0) {
            const uint32_t command = e2e::NthLogWrite(setup, kPrimaryMaster, c.failingLogWrite);
            ASSERT_NE(command, 0u);
            setup.machineJson = e2e::WithDeviceFaultAt(setup.machineJson, command);
        }
        std::ofstream(Path("machine.json")) << setup.machineJson;
        m_keys = setup.keys;
    }

    int RunSim(const ReportCase& c)
    {
        std::string command = std::string(HDVX_SIM_PROGRAM) + " --machine " + Quoted(Path("machine.json")) +
                              " --report " + Quoted(Path("report.json")) + " --state " + Quoted(Path("state.json"));
        if (!m_keys.empty()) {
            command += " --keys " + Quoted(m_keys);
        }
        command += " --";
        for (const std::string& argument : c.arguments) {
            command += " " + argument;
        }
        command += " >" + Quoted(Path("sim.out")) + " 2>" + Quoted(Path("sim.err"));
        return Status(std::system(command.c_str()));
    }

    int RunRecord()
    {
        const std::string command = std::string(HDVX_RECORD_PROGRAM) + " --state " + Quoted(Path("state.json")) +
                                    " --machine " + Quoted(Path("machine.json")) + " --json >" +
                                    Quoted(Path("record.json")) + " 2>" + Quoted(Path("record.err"));
        return Status(std::system(command.c_str()));
    }

    std::string m_keys;
};

std::vector<uint64_t> ReportedLbas(const json& drive)
{
    std::vector<uint64_t> lbas;
    for (const json& test : drive.at("tests")) {
        for (const json& block : test.at("bad_blocks")) {
            lbas.push_back(block.at("lba"));
        }
    }
    return lbas;
}

// The record on the drive against the report of the run that saved it.
void ExpectSameRecord(const json& test, const json& drive, const json& read)
{
    const json& rec = read.at("record");
    EXPECT_EQ(rec.at("code"), test.at("code"));
    EXPECT_EQ(rec.at("meaning"), test.at("meaning"));
    const json& tests = drive.at("tests");
    EXPECT_EQ(rec.at("quick").at("started"), TimeOfDay(tests.at(0).at("started")));
    EXPECT_EQ(rec.at("quick").at("ended"), TimeOfDay(tests.at(0).at("ended")));
    EXPECT_EQ(rec.at("quick").at("elapsed_seconds"), tests.at(0).at("elapsed_seconds"));
    if (tests.size() > 1) {
        EXPECT_EQ(rec.at("comprehensive").at("started"), TimeOfDay(tests.at(1).at("started")));
        EXPECT_EQ(rec.at("comprehensive").at("elapsed_seconds"), tests.at(1).at("elapsed_seconds"));
    } else {
        EXPECT_TRUE(rec.at("comprehensive").is_null());
    }
    std::vector<json> reported;
    for (const json& each : tests) {
        for (const json& block : each.at("bad_blocks")) {
            reported.push_back(block);
        }
    }
    ASSERT_EQ(rec.at("bad_blocks").size(), reported.size());
    for (std::size_t i = 0; i < reported.size(); ++i) {
        const json& entry = rec.at("bad_blocks").at(i);
        for (const char* field : {"lba", "phase", "phase_code", "command", "error", "status", "restored"}) {
            EXPECT_EQ(entry.at(field), reported[i].at(field)) << "entry " << i << " " << field;
        }
    }
}

TEST_P(ReportScenario, ReportVerdictAndRecordTellTheOutcome)
{
    const ReportCase& c = GetParam();
    WriteMachine(c);
    ASSERT_EQ(RunSim(c), c.exitCode) << support::ReadFile(Path("sim.err"));
    const int read = RunRecord();

    const json report = json::parse(support::ReadFile(Path("report.json")));
    const json& drive = report.at("drives").at(0);
    ASSERT_EQ(drive.at("position"), 0);
    const json& last = drive.at("tests").back();
    EXPECT_EQ(last.at("code"), c.code);
    EXPECT_EQ(last.at("status"), c.status);
    EXPECT_EQ(last.at("meaning"), c.meaning);
    EXPECT_EQ(ReportedLbas(drive), c.lbas);
    const bool saved = last.at("record").at("saved");
    EXPECT_EQ(saved, std::string(c.code).substr(2, 2) != "98") << "a code of a failed save is never saved";

    const std::string verdict = std::string(c.status) + " " + c.code + "  " + c.meaning;
    EXPECT_NE(support::ReadFile(Path("sim.err")).find("drive 0  " + drive.at("model").get<std::string>() + "  " +
                                                      drive.at("serial").get<std::string>() + "  " + verdict),
              std::string::npos)
        << support::ReadFile(Path("sim.err"));

    std::vector<support::SchemaCheck> checks = {{support::SchemaPath("report.schema.json"), {Path("report.json")}}};
    if (!saved) {
        EXPECT_TRUE(read != 0 || json::parse(support::ReadFile(Path("record.json")))["record"]["code"] != c.code)
            << "the drive cannot hold a code whose record was not saved";
    } else {
        ASSERT_EQ(read, 0) << support::ReadFile(Path("record.err"));
        ExpectSameRecord(last, drive, json::parse(support::ReadFile(Path("record.json"))));
        checks.push_back({support::SchemaPath("record.schema.json"), {Path("record.json")}});
    }
    EXPECT_EQ(support::SchemaViolations(checks), "");
}

INSTANTIATE_TEST_SUITE_P(EveryCode, ReportScenario, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReportCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
