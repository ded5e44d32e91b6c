// hdvx-record as a user runs it on what a drive may hold: each refusal with
// its own exit status and a message that says why, and a raw dump read as
// the drive's own page.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program_fixture.h"
#include "tests/support/text_file.h"

namespace {

using nlohmann::json;

// Keys into the state file: a drive is found by its place, and its log pages by their address
// written as hexadecimal text.
constexpr const char* kPlace = "c0.primary.master";
constexpr const char* kRecordLog = "0xA0";

// Encodes a page as the state file holds it, two upper-case digits per byte with the high half
// first: 0xA0 becomes "A0".
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// The reverse of Hex: every two digits make one byte, so 2048 digits give a 1024-byte page. A lone
// last digit is dropped by the loop's bound.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class RecordProgram : public e2e::ProgramFixture {
protected:
    RecordProgram() : ProgramFixture("hdvx-record", {e2e::kSimProgram, e2e::kRecordProgram}) {}

    // Sends the program's output to two files that each call overwrites, so Out() and Err() tell
    // only of the latest run. Returns the exit status, or -1 if the program did not end by
    // exiting.
    int Run(const std::string& program, const std::string& arguments)
    {
        const std::string command = program + " " + arguments + " >" + Path("out") + " 2>" + Path("err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Record(const std::string& arguments) { return Run(HDVX_RECORD_PROGRAM, arguments); }
    std::string Out() const { return support::ReadFile(Path("out")); }
    std::string Err() const { return support::ReadFile(Path("err")); }

    // The state of the clean machine's drive after a QUICK TEST, its record
    // page replaced when a page is given.
    void TestedState(const std::vector<uint8_t>* page = nullptr)
    {
        ASSERT_EQ(
            Run(HDVX_SIM_PROGRAM, "--quiet --machine clean --state " + Path("state.json") + " -- S"), 0);
        if (page == nullptr) {
            return;
        }
        // The simulator's own state is edited rather than built by hand, so everything but this
        // one page stays as the test run left it.
        json state = json::parse(support::ReadFile(Path("state.json")));
        state["drives"][kPlace]["logPages"][kRecordLog] = Hex(*page);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the next program opens it.
        std::ofstream(Path("state.json")) << state.dump();
    }

    // Needs a state file, so TestedState() must come first. Returns the whole page as bytes, ready
    // to be altered and handed back to TestedState().
    std::vector<uint8_t> SavedPage()
    {
        const json state = json::parse(support::ReadFile(Path("state.json")));
        return Bytes(state["drives"][kPlace]["logPages"][kRecordLog].get<std::string>());
    }
};

TEST_F(RecordProgram, ReadsWhatTheTestLeftAndAsARawDump)
{
    TestedState();
    ASSERT_EQ(Record("--state " + Path("state.json") + " --machine clean"), 0) << Err();
    EXPECT_NE(Out().find("Result:         PASS A00051  QUICK TEST passed\n"), std::string::npos)
        << Out();
    EXPECT_NE(Out().find("COMPREHENSIVE:  not run\n"), std::string::npos) << Out();

    ASSERT_EQ(Record("--state " + Path("state.json") + " --machine clean --json"), 0) << Err();
    const json fromState = json::parse(Out());
    EXPECT_EQ(fromState["log_address"], 0xA0);
    // The same page is now fed in by the other route, as a plain file without state or machine, to
    // show that both routes decode to the same record.
    const std::vector<uint8_t> page = SavedPage();
    ASSERT_EQ(page.size(), 1024u);
    std::ofstream(Path("page.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(page.data()), 1024);
    ASSERT_EQ(Record("--raw " + Path("page.bin") + " --json"), 0) << Err();
    // Only the "record" part is compared, because a raw dump says nothing of the drive it came
    // from.
    EXPECT_EQ(json::parse(Out())["record"], fromState["record"]);
}

TEST_F(RecordProgram, RefusesWithAStatusForEachReason)
{
    // A full 1024 bytes, so the refusal comes from the content and not from the length, which has
    // a status of its own further down.
    std::vector<uint8_t> foreign(1024, 0);
    const std::string acme = "ACME DIAGNOSTIC LOG";
    std::copy(acme.begin(), acme.end(), foreign.begin());
    TestedState(&foreign);
    EXPECT_EQ(Record("--state " + Path("state.json") + " --machine clean"), 7);
    EXPECT_NE(Err().find("holds no HDVX test record"), std::string::npos) << Err();

    // Brings back a genuine page after the foreign one, so that the next refusal differs from a
    // good record in a single byte.
    TestedState();
    std::vector<uint8_t> newer = SavedPage();
    // Byte 8 supplies the number before the point in the message: setting it to 7 gives "version
    // 7.80", while the rest of the page is left as saved.
    newer[8] = 7;
    TestedState(&newer);
    EXPECT_EQ(Record("--state " + Path("state.json") + " --machine clean"), 8);
    EXPECT_NE(Err().find("version 7.80"), std::string::npos) << Err();

    std::ofstream(Path("short.bin"), std::ios::binary) << std::string(1000, 'X');
    EXPECT_EQ(Record("--raw " + Path("short.bin")), 9);
    EXPECT_NE(Err().find("1000 bytes, shorter than a record (1024)"), std::string::npos) << Err();

    // The families machine: a KORVANE KA2040AT at secondary slave, of a
    // family that keeps no record, and another maker's drive.
    std::ofstream(Path("empty.json")) << R"({"drives": {}})";
    // With no saved drives in the state file, the outcome rests on the machine and the position
    // chosen: a family without a record gives 5, another maker's drive 4, and a position where
    // nothing answers 3.
    EXPECT_EQ(Record("--state " + Path("empty.json") + " --machine families --position 3"), 5);
    EXPECT_NE(Err().find("KORVANE KA2040AT): its drive family keeps no test record"), std::string::npos)
        << Err();
    EXPECT_EQ(Record("--state " + Path("empty.json") + " --machine families --position 6"), 4);
    EXPECT_NE(Err().find("not a supported KORVANE drive"), std::string::npos) << Err();
    EXPECT_EQ(Record("--state " + Path("empty.json") + " --machine clean --position 1"), 3);
    EXPECT_NE(Err().find("no drive answers"), std::string::npos) << Err();
    // Shares status 7 with the foreign page above, since neither holds a record; only the message
    // tells the two apart.
    EXPECT_EQ(Record("--state " + Path("empty.json") + " --machine clean"), 7);
    EXPECT_NE(Err().find("empty"), std::string::npos) << "a page never written: " << Err();

    EXPECT_EQ(Record("--state " + Path("missing.json")), 2);
    EXPECT_EQ(Record("--raw " + Path("page.bin") + " --position 1"), 2);
    EXPECT_EQ(Record(""), 2);
}

}  // namespace
