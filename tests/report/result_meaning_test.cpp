// The words for the codes are the README's: its table of codes, one code a
// row, must say what the code says, so that people and scripts read the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "report/result_meaning.h"
#include "tests/support/text_file.h"

#ifndef HDVX_SOURCE_DIR
// Without a path from the build, README.md is looked for in the working directory, so the tests
// must then be started where that file lies.
#define HDVX_SOURCE_DIR "."
#endif

namespace {

// The two text cells of one README row; the code itself is the key of the map that holds the row.
struct Row {
    std::string status;
    std::string meaning;
};

// The rows "| A101 | FAIL | ... |" of the README's section on the codes.
std::map<uint16_t, Row> ReadmeRows()
{
    std::istringstream readme(support::ReadFile(std::string(HDVX_SOURCE_DIR) + "/README.md"));
    // The pattern takes exactly four upper-case hex digits and one of three verdict words. A row
    // written otherwise, such as one with a lower-case code, is passed over here and shows up
    // later as a wrong row count.
    const std::regex row(R"(^\| ([0-9A-F]{4}) \| (PASS|FAIL|DONE) \| (.+) \|$)");
    std::map<uint16_t, Row> rows;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) {
            // Each "## " heading sets the flag anew, so the section ends at the next such heading.
            // A "### " heading does not start with "## " and leaves the flag as it is.
            inSection = line == "## What the codes mean";
        }
        std::smatch match;
        if (inSection && std::regex_match(line, match, row)) {
            // Base 16 turns the cell "A101" into 0xA101, and four digits always fit 16 bits. A
            // second row for the same code replaces the first.
            rows[static_cast<uint16_t>(std::stoul(match[1], nullptr, 16))] = {match[2], match[3]};
        }
    }
    return rows;
}

// Every code the program records, with the verdict it records it with.
const std::map<uint16_t, uint8_t> kCodes = {
    {0xA000, 0}, {0xA101, 1}, {0xA103, 1}, {0xA104, 1}, {0xA105, 1}, {0xA106, 1}, {0xA107, 1},
    {0xA108, 1}, {0xA131, 1}, {0xA199, 1}, {0xA198, 1}, {0xD202, 2}, {0xD010, 2}, {0xD111, 2},
    {0xD198, 2}, {0xB000, 0}, {0xB101, 1}, {0xB104, 1}, {0xB105, 1}, {0xB107, 1}, {0xB131, 1},
    {0xB199, 1}, {0xB198, 1}, {0xE202, 2}, {0xE010, 2}, {0xE111, 2}, {0xE198, 2},
};

TEST(ResultMeaning, TheReadmeTableSaysWhatTheCodeSays)
{
    const std::map<uint16_t, Row> rows = ReadmeRows();
    // With equal sizes, finding each known code below also proves that the README lists no further
    // code.
    ASSERT_EQ(rows.size(), kCodes.size()) << "one README row per code";
    for (const auto& [code, verdict] : kCodes) {
        const auto row = rows.find(code);
        // This must stop the test, because the lines below read through the iterator.
        ASSERT_NE(row, rows.end()) << std::hex << code << " has no README row";
        EXPECT_EQ(row->second.meaning, report::ResultMeaning(code)) << std::hex << code;
        const std::string_view status = report::ResultStatus(code, verdict);
        // The README pattern knows no WARNING, so that status is compared as DONE.
        EXPECT_EQ(row->second.status, status == "WARNING" ? "DONE" : status)
            << std::hex << code << ": the list shows a tolerated bad block as DONE";
    }
}

TEST(ResultMeaning, StatusOfTheVerdict)
{
    EXPECT_EQ(report::ResultStatus(0xA000, 0), "PASS");
    EXPECT_EQ(report::ResultStatus(0xA101, 1), "FAIL");
    // Verdict 2 alone does not settle the status: 0xD202 and 0xE202 give WARNING, while 0xD111 and
    // 0xE010 with the same verdict give DONE.
    EXPECT_EQ(report::ResultStatus(0xD202, 2), "WARNING");
    EXPECT_EQ(report::ResultStatus(0xE202, 2), "WARNING");
    EXPECT_EQ(report::ResultStatus(0xD111, 2), "DONE");
    EXPECT_EQ(report::ResultStatus(0xE010, 2), "DONE");
}

TEST(ResultMeaning, ExitCodesOfTheAutomaticMode)
{
    EXPECT_EQ(report::ExitMeaning(0), "the tests passed");
    EXPECT_EQ(report::ExitMeaning(1), "bad blocks found");
    EXPECT_EQ(report::ExitMeaning(5), "hardware error");
    EXPECT_EQ(report::ExitMeaning(152), "the test record could not be saved on the drive");
    EXPECT_EQ(report::ExitMeaning(241), "drive 0 is not a KORVANE drive");
    EXPECT_EQ(report::ExitMeaning(243), "F10 and Yes during the QUICK TEST");
    // An exit code without a meaning gives an empty text, unlike an unknown result code, which
    // gets a sentence of its own.
    EXPECT_EQ(report::ExitMeaning(2), "") << "no automatic run returns 2";
}

TEST(ResultMeaning, UnknownCodesAreSaidToBeUnknown)
{
    EXPECT_EQ(report::ResultMeaning(0x1234), "a result code that HDVX does not give");
    // 0xA177 lies between the known 0xA131 and 0xA198, so a lookup by range or by leading digits
    // would fail here.
    EXPECT_EQ(report::ResultMeaning(0xA177), "a result code that HDVX does not give");
}

}  // namespace
