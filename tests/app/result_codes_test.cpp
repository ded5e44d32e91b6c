/*
 * Checks how a drive's result code is built, stored and shown. RecordResult joins a stage byte and
 * a detail byte into the code and sets verdict and suffix; FailureDetail derives the detail from
 * the app's failure state, and FormatCode gives the text the user sees. The fixture lends its own
 * drive table to the app, so tests write model and serial there and read the results back from the
 * same records.
 */
#include "app/result_codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/chdvx.h"

namespace {

class ResultCodeTest : public ::testing::Test {
protected:
    void SetUp() override { app.m_driveTable = table; }

    void SetDrive(uint8_t position, const char* model, const char* serial)
    {
        // The copy stops one byte short of the field, so the terminator relies on the record
        // having been zeroed before.
        std::strncpy(table[position].model, model, sizeof table[position].model - 1);
        std::strncpy(table[position].serial, serial, sizeof table[position].serial - 1);
    }

    std::string CodeText(uint8_t position)
    {
        char text[resultcode::kCodeTextSize];
        resultcode::FormatCode(table[position], text);
        return text;
    }

    DriveRecord table[4] = {};
    CHdvx app;
};

TEST_F(ResultCodeTest, SuffixIsModelCharacter11AndACheckDigitOfTheSerial)
{
    struct Case {
        const char* serial;
        char digit;
    };
    // The expected digits fit a sum over the last three characters that are not spaces, each less
    // '0', kept as a byte and written with at least two digits, of which the second is taken.
    // "12345" gives 3 + 4 + 5 = 12 and so 2; "007" gives 07 and so 7; "ZZZ" gives 3 * 42 = 126 and
    // so 2, not 6; "!!!" gives -45, which is 211 as a byte, and so 1. With fewer than three such
    // characters the digit is 0.
    const Case cases[] = {
        {"      12345", '2'},
        {"  ABC0123456", '5'},
        {"KZ0000001", '1'},
        {"3 4 5", '2'},
        {"345   ", '2'},
        {"000", '0'},
        {"007", '7'},
        {"ABC", '4'},
        {"ZZZ", '2'},
        {"!!!", '1'},
        {"12", '0'},
        {"  9 ", '0'},
        {"", '0'},
        {"12345678901234567890", '7'},
    };
    for (const Case& c : cases) {
        // A fresh record keeps the suffix and the longer serial of the case before from leaking
        // into this one.
        table[1] = {};
        SetDrive(1, "KORVANE HDK080", c.serial);
        app.ComputeCodeSuffix(1);
        // K is the character at index 10 of "KORVANE HDK080".
        EXPECT_EQ(table[1].codeSuffix[0], 'K') << "serial [" << c.serial << "]";
        EXPECT_EQ(table[1].codeSuffix[1], c.digit) << "serial [" << c.serial << "]";
    }
}

TEST_F(ResultCodeTest, ShortModelGivesAZeroFirstSuffixCharacter)
{
    SetDrive(0, "KORVANE", "  12345");
    // The stale X shows that a model too short for an eleventh character clears the place instead
    // of leaving it.
    table[0].codeSuffix[0] = 'X';
    app.ComputeCodeSuffix(0);
    EXPECT_EQ(table[0].codeSuffix[0], '\0');
    EXPECT_EQ(table[0].codeSuffix[1], '2');
    table[0].resultCode = 0xA000;
    // The zero character is shown as a space; printed as it is, it would end the text before the
    // check digit.
    EXPECT_EQ(CodeText(0), "A000 2") << "the check digit stays in the shown code";
}

TEST_F(ResultCodeTest, RecordResultSetsCodeVerdictAndSuffixOfItsDriveOnly)
{
    struct Case {
        uint8_t warning;
        uint8_t passed;
        uint8_t verdict;
    };
    // A bad block warning outranks the pass flag: the verdict is 2 with it, and otherwise 0 for
    // passed and 1 for failed.
    const Case cases[] = {{0, 1, 0}, {0, 0, 1}, {1, 1, 2}, {1, 0, 2}};
    for (const Case& c : cases) {
        table[2] = {};
        table[3] = {};
        SetDrive(2, "KORVANE HDK080", " 345");
        app.m_badBlockWarning = c.warning;
        app.RecordResult(2, c.passed, resultcode::kQuickWarning, resultcode::kToleratedBadBlocks);
        EXPECT_EQ(table[2].resultCode, 0xD202);
        EXPECT_EQ(table[2].verdict, c.verdict) << "warning " << int{c.warning};
        EXPECT_EQ(table[2].codeSuffix[0], 'K');
        EXPECT_EQ(table[2].codeSuffix[1], '2');
        // The neighbouring record must stay zero, which catches a write to the wrong position.
        EXPECT_EQ(table[3].resultCode, 0);
        EXPECT_EQ(table[3].codeSuffix[0], '\0');
    }
}

TEST_F(ResultCodeTest, FailureDetailFollowsClassPhaseAndSmartResult)
{
    struct Case {
        uint8_t stage;
        uint8_t failClass;
        uint8_t phase;
        uint8_t smartResult;
        uint8_t detail;
    };
    // Classes 2, 3 and 4 give the same detail in both stages. Class 7 depends on the phase as
    // well: in phase 6 of stage 0xA1 and phase 8 of stage 0xB1, a SMART result of 49 is passed
    // through and the other results listed give 7. Combinations without a detail of their own give
    // 153.
    const Case cases[] = {
        {0xA1, 2, 3, 0, 4},    {0xA1, 3, 5, 0, 5},    {0xA1, 4, 3, 0, 1},   {0xA1, 5, 2, 0, 3},
        {0xA1, 6, 4, 0, 153},  {0xB1, 2, 7, 0, 4},    {0xB1, 3, 7, 0, 5},   {0xB1, 4, 7, 0, 1},
        {0xB1, 6, 7, 0, 153},  {0xA1, 7, 1, 3, 6},    {0xA1, 7, 2, 0, 8},   {0xA1, 7, 6, 49, 49},
        {0xA1, 7, 6, 3, 7},    {0xA1, 7, 3, 0, 153},  {0xA1, 7, 4, 0, 153}, {0xA1, 7, 5, 0, 153},
        {0xA1, 7, 8, 49, 153}, {0xA1, 7, 0, 0, 153},  {0xB1, 7, 8, 49, 49}, {0xB1, 7, 8, 1, 7},
        {0xB1, 7, 7, 0, 153},  {0xB1, 7, 6, 49, 153}, {0xB1, 7, 1, 0, 153}, {0xB1, 7, 2, 0, 153},
        {0xA1, 0, 3, 0, 153},  {0xA1, 1, 3, 0, 153},  {0xB1, 8, 7, 0, 153}, {0xB1, 255, 8, 49, 153},
    };
    for (const Case& c : cases) {
        app.m_failClass = c.failClass;
        app.m_phase = c.phase;
        app.m_smartResult = c.smartResult;
        EXPECT_EQ(app.FailureDetail(c.stage), c.detail)
            << "stage " << std::hex << int{c.stage} << std::dec << " class " << int{c.failClass}
            << " phase " << int{c.phase} << " smart " << int{c.smartResult};
    }
}

TEST_F(ResultCodeTest, FailedTestsRecordTheirCodes)
{
    struct Case {
        uint8_t stage;
        uint8_t phase;
        uint8_t smartResult;
        const char* text;
    };
    // Details appear in hexadecimal: 49 is shown as 31 and 153 as 99, so stage 0xA1 with detail
    // 153 reads A199.
    const Case cases[] = {
        {resultcode::kQuickFailed, 2, 0, "A108K2"},
        {resultcode::kCompFailed, 8, 49, "B131K2"},
        {resultcode::kQuickFailed, 3, 0, "A199K2"},
    };
    SetDrive(0, "KORVANE HDK080", "  WD345");
    for (const Case& c : cases) {
        app.m_failClass = 7;
        app.m_phase = c.phase;
        app.m_smartResult = c.smartResult;
        app.RecordResult(0, 0, c.stage, app.FailureDetail(c.stage));
        EXPECT_EQ(CodeText(0), c.text);
        EXPECT_EQ(table[0].verdict, 1);
    }
}

TEST_F(ResultCodeTest, CodesAlwaysShowFourUpperCaseDigits)
{
    SetDrive(0, "KORVANE HDK080", "001");
    const uint8_t stages[] = {0xA0, 0xA1, 0xB0, 0xB1, 0xD0, 0xD1, 0xD2, 0xE0, 0xE1, 0xE2};
    for (const uint8_t stage : stages) {
        app.RecordResult(0, 1, stage, resultcode::kPassed);
        const std::string text = CodeText(0);
        ASSERT_EQ(text.size(), 6u) << text;
        // Six characters and the terminator need 7 of the 8 bytes.
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02X00K1", stage);
        EXPECT_EQ(text, expected);
    }
    // The details here are not zero, so these three also show that the low byte reaches the text,
    // as 11, 10 and 98.
    app.RecordResult(0, 0, resultcode::kCompRestoreFailed, resultcode::kRestoreFailed);
    EXPECT_EQ(CodeText(0), "E111K1");
    app.RecordResult(0, 1, resultcode::kQuickRestored, resultcode::kBadBlocksRestored);
    EXPECT_EQ(CodeText(0), "D010K1");
    app.RecordResult(0, 0, resultcode::kCompFailed, resultcode::kSaveRecordFailed);
    EXPECT_EQ(CodeText(0), "B198K1");
}

}  // namespace
