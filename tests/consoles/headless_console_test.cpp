/*
 * Drives a HeadlessConsole from queues held by the test fixture and checks its text buffer,
 * cursor, delays, standard output and key handling. Keys reach the console through the callbacks
 * of a KeyFeed, and a shared activity counter tells it whether the program did other work between
 * two polls. When no key is left, a handler throws, so a test can observe a wait that would
 * otherwise not end. The remaining tests use no console object: they check the layout of the
 * screen dump and the code page 437 glyphs it is made of.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "consoles/cp437.h"
#include "consoles/headless_console.h"
#include "consoles/screen_dump.h"

namespace {

// A type of its own, so that a test catches the end of the keys and not some other runtime error.
// Its message is the place that the console reported.
struct OutOfKeys : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessConsoleTest : public ::testing::Test {
protected:
    // The callbacks capture this and the feed points at m_activity, so the console must not
    // outlive the fixture. Tests may fill the queues after this call, because the callbacks look
    // at them only when they run.
    consoles::HeadlessConsole MakeConsole()
    {
        consoles::KeyFeed feed{
            [this]() -> std::optional<uint16_t> {
                // Peeking leaves the key in the queue; the second callback removes it.
                if (m_keys.empty()) {
                    return std::nullopt;
                }
                return m_keys.front();
            },
            [this] { m_keys.pop_front(); },
            [this] {
                // Called when the console waits for a key: moves one late key into the queue, or
                // returns false when there is none, which leads to the out-of-keys handler.
                if (m_lateKeys.empty()) {
                    return false;
                }
                m_keys.push_back(m_lateKeys.front());
                m_lateKeys.erase(m_lateKeys.begin());
                return true;
            },
            &m_activity,
        };
        return consoles::HeadlessConsole(
            feed, [this](uint32_t ms) { m_delayed += ms; },
            [](const std::string& where) { throw OutOfKeys(where); });
    }

    static void PutText(consoles::HeadlessConsole& console, int x, int y, const std::string& text,
                        uint8_t attribute)
    {
        // Positions count from 1 and each cell takes two bytes, code then attribute: column 20 of
        // row 6 starts at ((5 * 80) + 19) * 2 = 838.
        uint8_t* cell = console.TextBuffer() + ((y - 1) * 80 + (x - 1)) * 2;
        for (char c : text) {
            *cell++ = static_cast<uint8_t>(c);
            *cell++ = attribute;
        }
    }

    std::deque<uint16_t> m_keys;
    std::vector<uint16_t> m_lateKeys;
    uint64_t m_activity = 0;
    uint32_t m_delayed = 0;
};

TEST_F(HeadlessConsoleTest, StartsBlankInLightGreyAndDelaysThroughTheHandler)
{
    consoles::HeadlessConsole console = MakeConsole();
    for (std::size_t i = 0; i < platform::kTextBufferBytes; i += 2) {
        ASSERT_EQ(console.Cells()[i], 0x20);
        ASSERT_EQ(console.Cells()[i + 1], 0x07);
    }
    console.DelayMs(25);
    console.DelayMs(50);
    EXPECT_EQ(m_delayed, 75u);
}

TEST_F(HeadlessConsoleTest, KeepsCursorAndHandsStandardOutputOn)
{
    consoles::HeadlessConsole console = MakeConsole();
    EXPECT_EQ(console.CursorShape(), 2);
    console.SetCursorShape(0);
    console.SetCursorPosition(79, 24);
    EXPECT_EQ(console.CursorShape(), 0);
    EXPECT_EQ(console.CursorColumn(), 79);
    EXPECT_EQ(console.CursorRow(), 24);
    std::string written;
    console.SetStdoutHandler([&written](const char* text) { written += text; });
    console.WriteStdout("Thank you for using HDVX.\n");
    EXPECT_EQ(written, "Thank you for using HDVX.\n");
}

TEST_F(HeadlessConsoleTest, KeysArePeekedThenReadInOrder)
{
    consoles::HeadlessConsole console = MakeConsole();
    m_keys = {0x1C0D, 0x4400};
    uint16_t key = 0;
    ASSERT_TRUE(console.PeekKey(key));
    EXPECT_EQ(key, 0x1C0D);
    EXPECT_EQ(console.ReadKey(), 0x1C0D);
    EXPECT_EQ(console.ReadKey(), 0x4400);
    EXPECT_FALSE(console.PeekKey(key));
}

TEST_F(HeadlessConsoleTest, ReadKeyWaitsForALaterKey)
{
    consoles::HeadlessConsole console = MakeConsole();
    // The queue is empty when ReadKey starts, so the key can only come through the feed's third
    // callback.
    m_lateKeys = {0x011B};
    EXPECT_EQ(console.ReadKey(), 0x011B);
}

TEST_F(HeadlessConsoleTest, ReadKeyWithoutKeysReportsTitleAndLastText)
{
    consoles::HeadlessConsole console = MakeConsole();
    PutText(console, 20, 6, "\xC9\xCD\xCD D I S C L A I M E R \xCD\xCD\xBB", 0x3F);
    PutText(console, 2, 25, "Press any key to exit.", 0x74);
    try {
        console.ReadKey();
        FAIL() << "the out-of-keys handler was not called";
    } catch (const OutOfKeys& e) {
        // The frame characters and the spaces beside the title are dropped, and the text of the
        // last row follows after " ... ".
        EXPECT_EQ(std::string(e.what()), "D I S C L A I M E R ... Press any key to exit.");
    }
}

TEST_F(HeadlessConsoleTest, PollingWithoutOtherWorkCountsAsWaiting)
{
    consoles::HeadlessConsole console = MakeConsole();
    uint16_t key = 0;
    // More activity every 1000 polls starts the idle count again, so no number of polls spread
    // over real work counts as a wait.
    for (uint32_t i = 1; i < consoles::HeadlessConsole::kIdlePollLimit; ++i) {
        ASSERT_FALSE(console.PeekKey(key));
        if (i % 1000 == 0) {
            ++m_activity;
        }
    }
    // At most 999 polls of the first loop follow its last activity, and limit - 1001 come here, so
    // the count stays below the limit.
    for (uint32_t i = 1; i < consoles::HeadlessConsole::kIdlePollLimit - 1000; ++i) {
        ASSERT_FALSE(console.PeekKey(key));
    }
    m_lateKeys = {0x3920};
    bool polledToTheKey = false;
    // These polls carry the count over the limit with no activity between them. The console then
    // takes the late key as if it had waited in ReadKey, and PeekKey returns true.
    for (uint32_t i = 0; i < 2000 && !polledToTheKey; ++i) {
        polledToTheKey = console.PeekKey(key);
    }
    ASSERT_TRUE(polledToTheKey);
    EXPECT_EQ(key, 0x3920);
    // Takes the key that PeekKey left in the queue; with it there, the polls below would keep
    // succeeding and not reach the handler.
    console.ReadKey();
    EXPECT_THROW(
        {
            for (uint32_t i = 0; i <= consoles::HeadlessConsole::kIdlePollLimit; ++i) {
                console.PeekKey(key);
            }
        },
        OutOfKeys);
}

// A console to which no key ever comes: the same count of idle polls as
// with a feed, then the out-of-keys handler, and at once for a read.
TEST_F(HeadlessConsoleTest, KeylessConsoleWaitsOnlyAfterTheIdlePollLimit)
{
    consoles::HeadlessConsole console(
        m_activity, [this](uint32_t ms) { m_delayed += ms; },
        [](const std::string& where) { throw OutOfKeys(where); });
    uint16_t key = 0;
    for (uint32_t i = 1; i < consoles::HeadlessConsole::kIdlePollLimit; ++i) {
        ASSERT_FALSE(console.PeekKey(key));
        if (i % 1000 == 0) {
            ++m_activity;
        }
    }
    // Starts the count afresh, so that exactly the limit-th poll after this one, the first below
    // the loop, must throw.
    ++m_activity;
    for (uint32_t i = 1; i < consoles::HeadlessConsole::kIdlePollLimit; ++i) {
        ASSERT_FALSE(console.PeekKey(key)) << i;
    }
    EXPECT_THROW(console.PeekKey(key), OutOfKeys);
    EXPECT_THROW(console.ReadKey(), OutOfKeys);
}

TEST(HeadlessScreenDump, TextLinesBlankLineThenAttributeGrid)
{
    uint8_t cells[platform::kTextBufferBytes];
    for (std::size_t i = 0; i < sizeof cells; i += 2) {
        cells[i] = 0x20;
        cells[i + 1] = 0x07;
    }
    const auto put = [&cells](int x, int y, uint8_t c, uint8_t attribute) {
        // The last cell, column 80 of row 25, has its code at (24 * 80 + 79) * 2 = 3998 and its
        // attribute at 3999.
        cells[((y - 1) * 80 + (x - 1)) * 2] = c;
        cells[((y - 1) * 80 + (x - 1)) * 2 + 1] = attribute;
    };
    put(1, 1, 0xC9, 0x1F);
    put(80, 25, 0xB1, 0xAF);
    put(10, 3, 0x1B, 0x4E);
    put(11, 3, 0x00, 0x07);

    std::istringstream dump(consoles::ScreenDump(cells));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);) {
        lines.push_back(line);
    }
    // 25 lines of text, one blank line and 25 lines of attributes.
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0].rfind("\xE2\x95\x94", 0), 0u) << "0xC9 is the double top-left corner";
    EXPECT_EQ(lines[2], std::string(9, ' ') + "\xE2\x86\x90" + std::string(70, ' '))
        << "an escape byte shows as its arrow glyph, a zero byte as a blank";
    EXPECT_EQ(lines[24], std::string(79, ' ') + "\xE2\x96\x92");
    EXPECT_EQ(lines[25], "");
    for (int row = 0; row < 25; ++row) {
        // 80 cells with two hexadecimal digits each.
        ASSERT_EQ(lines[26 + row].size(), 160u) << row;
    }
    EXPECT_EQ(lines[26].substr(0, 4), "1F07");
    EXPECT_EQ(lines[28].substr(18, 4), "4E07");
    EXPECT_EQ(lines[50].substr(156), "07AF");
}

TEST(Cp437, EveryCodeHasAGlyphAndNoControlByteSurvives)
{
    for (int code = 0; code < 256; ++code) {
        const std::string glyph = consoles::Cp437ToUtf8(static_cast<uint8_t>(code));
        ASSERT_FALSE(glyph.empty()) << code;
        // Read as unsigned char, since UTF-8 bytes would be negative in a signed char and fail the
        // comparison with 0x20.
        for (unsigned char byte : glyph) {
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "code " << code;
        }
    }
    EXPECT_STREQ(consoles::Cp437ToUtf8(0xDC), "\xE2\x96\x84");
    EXPECT_STREQ(consoles::Cp437ToUtf8(0x7F), "\xE2\x8C\x82");
    EXPECT_STREQ(consoles::Cp437ToUtf8('A'), "A");
}

// The code point of a glyph of one UTF-8 encoded character.
char32_t CodePoint(const std::string& glyph)
{
    // The step through unsigned char prevents sign extension, which would turn 0xE2 into
    // 0xFFFFFFE2 where char is signed.
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(glyph[i]));
    };
    switch (glyph.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        // For E2 96 84 this gives 0x2000 | 0x0580 | 0x04 = 0x2584, the lower half block.
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    // No expected value is 0, so an empty glyph or one of another length fails the comparison.
    default:
        return 0;
    }
}

TEST(Cp437, FramesShadesAndControlGlyphsAreTheVgaOnes)
{
    const std::pair<uint8_t, char32_t> cases[] = {
        {0xDA, 0x250C}, {0xBF, 0x2510}, {0xC0, 0x2514}, {0xD9, 0x2518}, {0xC4, 0x2500}, {0xB3, 0x2502},
        {0xC9, 0x2554}, {0xBB, 0x2557}, {0xC8, 0x255A}, {0xBC, 0x255D}, {0xCD, 0x2550}, {0xBA, 0x2551},
        {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593}, {0xDB, 0x2588}, {0xDC, 0x2584}, {0xDF, 0x2580},
        {0x00, 0x0020}, {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x1B, 0x2190},
        {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9B, 0x00A2}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(CodePoint(consoles::Cp437ToUtf8(code)), expected) << "code " << int{code};
    }
    std::set<char32_t> seen;
    // Starts at 1 because code 0 shows the same blank as the space, 0x20; insert reports false for
    // a glyph seen before.
    for (int code = 1; code < 256; ++code) {
        EXPECT_TRUE(seen.insert(CodePoint(consoles::Cp437ToUtf8(static_cast<uint8_t>(code)))).second)
            << "code " << code << " shares its glyph";
    }
}

}  // namespace
