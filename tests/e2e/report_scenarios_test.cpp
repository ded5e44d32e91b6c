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

// One row of the table: what to run, what may go wrong in it, and what the report, the verdict
// line and the drive's record must then say. Having arguments or not decides between an automatic
// and an interactive run.
struct ReportCase {
    const char* name;
    // Name of a built-in machine; WriteMachine turns it into a file, with a fault added when
    // failingLogWrite asks for one.
    const char* machine;
    // Keys after the disclaimer; an empty list with arguments is automatic.
    std::vector<std::string> keys;
    std::vector<std::string> arguments;
    // The nth record write of the run fails (the drive stops with DF).
    int failingLogWrite = 0;
    // Interactive rows expect 0 even when the drive fails. Automatic rows expect the third and
    // fourth characters of the code read as hexadecimal: A10451 gives 04, so 4; A13181 gives 31,
    // so 49; A19851 gives 98, so 152.
    int exitCode = 0;
    // The code of the drive's last test, compared whole. Its third and fourth characters also tell
    // whether the record should have been saved: 98 means it was not.
    const char* code;
    const char* status;
    const char* meaning;
    // The bad blocks of all the drive's tests, in order.
    std::vector<uint64_t> lbas;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages; without it
// a case would be printed as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

// Adds the two keys that leave the program, so a row lists only the keys of its own story. The
// list is taken by value, so the caller's is untouched: {"ENTER", "ENTER"} becomes ENTER, ENTER,
// ESC, ENTER.
std::vector<std::string> WithQuit(std::vector<std::string> keys)
{
    keys.insert(keys.end(), {"ESC", "ENTER"});
    return keys;
}

// Arguments of an automatic run of the QUICK TEST alone; rows that go on to the COMPREHENSIVE TEST
// give "S" and "C" themselves.
const std::vector<std::string> kQuick = {"S"};

// The table of outcomes. Rows that differ by one answer share a machine: on bad-block-outer,
// declining the restoration ends in D202 and accepting it in D010. A198 appears twice because the
// same code ends an interactive run with 0 and an automatic one with 152.
std::vector<ReportCase> Cases()
{
    // Where failingLogWrite is set, it picks which save breaks. In B198 the QUICK TEST's save is
    // the first and the COMPREHENSIVE TEST's the second, so 2 spoils the latter; E198 restores
    // blocks after that, so its failing save is the third. The A198 rows need no number, as their
    // machine refuses the record by itself. The members must stay in the order ReportCase declares
    // them, as designated initializers require.
    return {
        {.name = "A000",
         .machine = "clean",
         .keys = WithQuit({"ENTER", "ESC", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A00051",
         .status = "PASS",
         .meaning = "QUICK TEST passed",
         .lbas = {}},
        {.name = "A101",
         .machine = "bad-blocks-outer-2",
         .keys = WithQuit({"ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A10151",
         .status = "FAIL",
         .meaning = "QUICK TEST: two or more bad blocks (automatic mode: one or more)",
         .lbas = {100000, 200000}},
        {.name = "A103",
         .machine = "buffer-mismatch-with-sense",
         .keys = WithQuit({"ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A10351",
         .status = "FAIL",
         .meaning = "QUICK TEST: buffer compare mismatch",
         .lbas = {0}},
        {.name = "A104",
         .machine = "timeout",
         .keys = {},
         .arguments = kQuick,
         .failingLogWrite = 0,
         .exitCode = 4,
         .code = "A10451",
         .status = "FAIL",
         .meaning = "QUICK TEST: drive timed out or not ready",
         .lbas = {}},
        {.name = "A105",
         .machine = "hardware-error",
         .keys = {},
         .arguments = kQuick,
         .failingLogWrite = 0,
         .exitCode = 5,
         .code = "A10551",
         .status = "FAIL",
         .meaning = "QUICK TEST: hardware error",
         .lbas = {}},
        {.name = "A106",
         .machine = "smart-threshold-exceeded",
         .keys = WithQuit({"ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A10651",
         .status = "FAIL",
         .meaning = "QUICK TEST: Pre-SMART Check failed",
         .lbas = {}},
        {.name = "A107",
         .machine = "smart-exceeded-post-quick",
         .keys = {},
         .arguments = kQuick,
         .failingLogWrite = 0,
         .exitCode = 7,
         .code = "A10751",
         .status = "FAIL",
         .meaning = "QUICK TEST: Post-SMART Check failed",
         .lbas = {}},
        {.name = "A108",
         .machine = "buffer-mismatch",
         .keys = WithQuit({"ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A10851",
         .status = "FAIL",
         .meaning = "QUICK TEST: Buffer Write/Read Test failed",
         .lbas = {}},
        {.name = "A131",
         .machine = "smart-attribute-at-threshold",
         .keys = {},
         .arguments = kQuick,
         .failingLogWrite = 0,
         .exitCode = 49,
         .code = "A13181",
         .status = "FAIL",
         .meaning = "QUICK TEST: a SMART attribute is at or below its threshold",
         .lbas = {}},
        {.name = "A199",
         .machine = "error-info-fails-in-test",
         .keys = WithQuit({"ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A19951",
         .status = "FAIL",
         .meaning = "QUICK TEST: any other failure, or the drive's error-information command failed",
         .lbas = {}},
        {.name = "A198",
         .machine = "log-unwritable",
         .keys = WithQuit({"ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "A19851",
         .status = "FAIL",
         .meaning = "QUICK TEST: the test record could not be saved on the drive",
         .lbas = {}},
        {.name = "A198 automatic",
         .machine = "log-unwritable",
         .keys = {},
         .arguments = kQuick,
         .failingLogWrite = 0,
         .exitCode = 152,
         .code = "A19851",
         .status = "FAIL",
         .meaning = "QUICK TEST: the test record could not be saved on the drive",
         .lbas = {}},
        {.name = "D202",
         .machine = "bad-block-outer",
         .keys = WithQuit({"ENTER", "ESC", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "D20251",
         .status = "WARNING",
         .meaning = "QUICK TEST found one bad block (WARNING)",
         .lbas = {100000}},
        {.name = "D010",
         .machine = "bad-block-outer",
         .keys = WithQuit({"ENTER", "ENTER", "ESC", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "D01051",
         .status = "DONE",
         .meaning = "that bad block was restored; only the QUICK TEST was run",
         .lbas = {100000}},
        {.name = "D111",
         .machine = "stays-bad-outer",
         .keys = WithQuit({"ENTER", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "D11151",
         .status = "DONE",
         .meaning = "restoring the QUICK TEST's bad block failed",
         .lbas = {100000}},
        {.name = "D198",
         .machine = "bad-block-outer",
         .keys = WithQuit({"ENTER", "ENTER", "ESC", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 2,
         .exitCode = 0,
         .code = "D19851",
         .status = "DONE",
         .meaning = "the test record could not be saved after the QUICK TEST's restoration step",
         .lbas = {100000}},
        {.name = "B000",
         .machine = "clean",
         .keys = {},
         .arguments = {"S", "C"},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "B00051",
         .status = "PASS",
         .meaning = "COMPREHENSIVE TEST passed",
         .lbas = {}},
        {.name = "B101",
         .machine = "bad-blocks-comp-5",
         .keys = WithQuit({"ENTER", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "B10151",
         .status = "FAIL",
         .meaning = "COMPREHENSIVE TEST: five or more bad blocks, or any after a QUICK TEST bad block "
                    "(automatic mode: one or more)",
         .lbas = {3000000, 4000000, 5000000, 6000000, 7000000}},
        {.name = "B105",
         .machine = "hardware-error-comp",
         .keys = {},
         .arguments = {"S", "C"},
         .failingLogWrite = 0,
         .exitCode = 5,
         .code = "B10551",
         .status = "FAIL",
         .meaning = "COMPREHENSIVE TEST: hardware error",
         .lbas = {}},
        {.name = "B198",
         .machine = "clean",
         .keys = WithQuit({"ENTER", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 2,
         .exitCode = 0,
         .code = "B19851",
         .status = "FAIL",
         .meaning = "COMPREHENSIVE TEST: the test record could not be saved on the drive",
         .lbas = {}},
        {.name = "E202",
         .machine = "bad-blocks-comp-3",
         .keys = WithQuit({"ENTER", "ENTER", "ESC", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "E20251",
         .status = "WARNING",
         .meaning = "COMPREHENSIVE TEST found one to four bad blocks (WARNING)",
         .lbas = {3000000, 4000000, 5000000}},
        {.name = "E010",
         .machine = "bad-blocks-comp-3",
         .keys = WithQuit({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "E01051",
         .status = "DONE",
         .meaning = "the COMPREHENSIVE TEST's bad blocks were restored",
         .lbas = {3000000, 4000000, 5000000}},
        {.name = "E111",
         .machine = "stays-bad-comp",
         .keys = WithQuit({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 0,
         .exitCode = 0,
         .code = "E11151",
         .status = "DONE",
         .meaning = "restoring the COMPREHENSIVE TEST's bad blocks failed",
         .lbas = {4000000}},
        {.name = "E198",
         .machine = "bad-blocks-comp-3",
         .keys = WithQuit({"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}),
         .arguments = {},
         .failingLogWrite = 3,
         .exitCode = 0,
         .code = "E19851",
         .status = "DONE",
         .meaning = "the test record could not be saved after the COMPREHENSIVE TEST's restoration step",
         .lbas = {3000000, 4000000, 5000000}},
    };
}

// Keeps the shell from splitting or expanding a path or key script. The text must hold no single
// quote itself, since that would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Turns the wait status that std::system returns into the exit code: an exit with 152 comes back
// as 152, and an end by signal as -1, which no row expects.
int Status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// Drops the first 11 characters, the length of YYYY-MM-DD and its separator, because the record's
// times are compared without a date. A stamp shorter than that makes substr throw.
std::string TimeOfDay(const json& stamp) { return stamp.get<std::string>().substr(11); }

// Runs one row through both programs. The steps hand over through files in the test's folder and
// must go in order: WriteMachine makes machine.json and the keys, RunSim uses both and asks for
// report.json and state.json, and RunRecord reads the state back against the same machine file.
class ReportScenario : public e2e::ProgramFixture, public ::testing::WithParamInterface<ReportCase> {
protected:
    ReportScenario() : ProgramFixture("hdvx-report", {e2e::kSimProgram, e2e::kRecordProgram}) {}

    // The machine, with its failing record write, as a file for both programs.
    void WriteMachine(const ReportCase& c)
    {
        // The same rule as in the table: a row without arguments is driven by keys from the
        // disclaimer on.
        const bool interactive = c.arguments.empty();
        e2e::Setup setup{
            e2e::BuiltinMachine(c.machine), e2e::KeyScript(interactive, c.keys), c.arguments, {}, {}};
        if (c.failingLogWrite != 0) {
            // The fault is placed by command number, so the wanted write is first located using
            // the setup as it stands, still without the fault and with the row's own keys and
            // arguments. Changing either afterwards could move the write to another number.
            const uint32_t command = e2e::NthLogWrite(setup, kPrimaryMaster, c.failingLogWrite);
            // Zero stands for a write that was not found; going on would put the fault in the
            // wrong place and test some other outcome.
            ASSERT_NE(command, 0u);
            setup.machineJson = e2e::WithDeviceFaultAt(setup.machineJson, command);
        }
        // Written only after the fault is in, and closed at the end of the statement, so both
        // programs read the finished machine.
        std::ofstream(Path("machine.json")) << setup.machineJson;
        // Kept for RunSim, which passes the very script that was used to locate the failing write.
        m_keys = setup.keys;
    }

    int RunSim(const ReportCase& c)
    {
        std::string command = std::string(HDVX_SIM_PROGRAM) + " --machine " +
                              Quoted(Path("machine.json")) + " --report " + Quoted(Path("report.json")) +
                              " --state " + Quoted(Path("state.json"));
        // An empty script is left out altogether rather than passed as an empty option value.
        if (!m_keys.empty()) {
            command += " --keys " + Quoted(m_keys);
        }
        // Divides the simulator's own options from the arguments meant for the simulated program,
        // such as S and C.
        command += " --";
        for (const std::string& argument : c.arguments) {
            command += " " + argument;
        }
        // The error output is kept apart because the verdict line is looked for there, and it is
        // also shown when the exit code is wrong.
        command += " >" + Quoted(Path("sim.out")) + " 2>" + Quoted(Path("sim.err"));
        return Status(std::system(command.c_str()));
    }

    // Returns the status without judging it: after a failed save a refusal is a proper outcome, so
    // the test decides. The JSON goes to record.json, and any message to record.err.
    int RunRecord()
    {
        const std::string command = std::string(HDVX_RECORD_PROGRAM) + " --state " +
                                    Quoted(Path("state.json")) + " --machine " +
                                    Quoted(Path("machine.json")) + " --json >" +
                                    Quoted(Path("record.json")) + " 2>" + Quoted(Path("record.err"));
        return Status(std::system(command.c_str()));
    }

    // Set by WriteMachine and read by RunSim.
    std::string m_keys;
};

// Joins the blocks of all tests into one list, test by test, keeping order and repeats, because
// the expected list is compared element by element. For E202 the QUICK TEST adds nothing and the
// COMPREHENSIVE TEST gives 3000000, 4000000, 5000000.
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
    // The record has one code for the drive but separate times for each test. So the code and
    // meaning are held against the last test, while the times are held against the first and
    // second entries of the report.
    const json& rec = read.at("record");
    EXPECT_EQ(rec.at("code"), test.at("code"));
    EXPECT_EQ(rec.at("meaning"), test.at("meaning"));
    const json& tests = drive.at("tests");
    EXPECT_EQ(rec.at("quick").at("started"), TimeOfDay(tests.at(0).at("started")));
    EXPECT_EQ(rec.at("quick").at("ended"), TimeOfDay(tests.at(0).at("ended")));
    EXPECT_EQ(rec.at("quick").at("elapsed_seconds"), tests.at(0).at("elapsed_seconds"));
    // A second test in the report means the COMPREHENSIVE TEST ran. Otherwise the record must say
    // null, not merely hold empty times.
    if (tests.size() > 1) {
        EXPECT_EQ(rec.at("comprehensive").at("started"), TimeOfDay(tests.at(1).at("started")));
        EXPECT_EQ(rec.at("comprehensive").at("elapsed_seconds"), tests.at(1).at("elapsed_seconds"));
    } else {
        EXPECT_TRUE(rec.at("comprehensive").is_null());
    }
    // The report lists bad blocks under each test, the record in a single list, so the report's
    // are joined in test order before they are compared by index.
    std::vector<json> reported;
    for (const json& each : tests) {
        for (const json& block : each.at("bad_blocks")) {
            reported.push_back(block);
        }
    }
    // Stops here on a difference in length, so the loop below does not index past the record's
    // list.
    ASSERT_EQ(rec.at("bad_blocks").size(), reported.size());
    for (std::size_t i = 0; i < reported.size(); ++i) {
        const json& entry = rec.at("bad_blocks").at(i);
        for (const char* field :
             {"lba", "phase", "phase_code", "command", "error", "status", "restored"}) {
            EXPECT_EQ(entry.at(field), reported[i].at(field)) << "entry " << i << " " << field;
        }
    }
}

TEST_P(ReportScenario, ReportVerdictAndRecordTellTheOutcome)
{
    const ReportCase& c = GetParam();
    // Must come before RunSim, which needs both the machine file and the keys that this call
    // stores.
    WriteMachine(c);
    ASSERT_EQ(RunSim(c), c.exitCode) << support::ReadFile(Path("sim.err"));
    // Kept rather than asserted, since whether it must be 0 depends on the report's word on the
    // save, read further down.
    const int read = RunRecord();

    const json report = json::parse(support::ReadFile(Path("report.json")));
    const json& drive = report.at("drives").at(0);
    ASSERT_EQ(drive.at("position"), 0);
    // The final outcome sits on the last test: in a run of both tests the first entry describes
    // only the QUICK TEST.
    const json& last = drive.at("tests").back();
    EXPECT_EQ(last.at("code"), c.code);
    EXPECT_EQ(last.at("status"), c.status);
    EXPECT_EQ(last.at("meaning"), c.meaning);
    EXPECT_EQ(ReportedLbas(drive), c.lbas);
    const bool saved = last.at("record").at("saved");
    // Takes the two characters after the letter and first digit: "A19851" gives "98", so saved
    // must be false, while "A10151" gives "01", so it must be true. This holds for the A, B, D and
    // E codes alike.
    EXPECT_EQ(saved, std::string(c.code).substr(2, 2) != "98")
        << "a code of a failed save is never saved";

    // The line's closing part, with one space after the status and two after the code, to match
    // the text exactly. The model and serial come from the report, so the two outputs are also
    // checked against each other.
    const std::string verdict = std::string(c.status) + " " + c.code + "  " + c.meaning;
    EXPECT_NE(support::ReadFile(Path("sim.err"))
                  .find("drive 0  " + drive.at("model").get<std::string>() + "  " +
                        drive.at("serial").get<std::string>() + "  " + verdict),
              std::string::npos)
        << support::ReadFile(Path("sim.err"));

    // Gathers the files to validate and checks them together at the end; the report is always
    // among them, the record only when one was saved.
    std::vector<support::SchemaCheck> checks = {
        {support::SchemaPath("report.schema.json"), {Path("report.json")}}};
    if (!saved) {
        // Either reading fails, or it finds the code of an earlier save: in B198 the QUICK TEST's
        // record was written before the failing one. The order of the conditions matters, as
        // record.json is parsed only when hdvx-record succeeded.
        EXPECT_TRUE(read != 0 ||
                    json::parse(support::ReadFile(Path("record.json")))["record"]["code"] != c.code)
            << "the drive cannot hold a code whose record was not saved";
    } else {
        // Asserted before parsing, because after a failure record.json may hold no JSON, and the
        // message in record.err tells more than a parse error.
        ASSERT_EQ(read, 0) << support::ReadFile(Path("record.err"));
        ExpectSameRecord(last, drive, json::parse(support::ReadFile(Path("record.json"))));
        checks.push_back({support::SchemaPath("record.schema.json"), {Path("record.json")}});
    }
    // An empty text means no violations; otherwise the comparison prints what was found.
    EXPECT_EQ(support::SchemaViolations(checks), "");
}

INSTANTIATE_TEST_SUITE_P(EveryCode, ReportScenario, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReportCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: "A198 automatic" becomes
                             // "A198_automatic", which also keeps it distinct from plain "A198".
                             for (char& ch : name) {
                                 if (ch == ' ') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
