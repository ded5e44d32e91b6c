// Which bytes the Linux console shows from its PC character set, and which
// bytes end the set: the linux entries' attribute strings among them.
#include "consoles/pc_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One byte sequence and whether the PC character set is off after it; `what` names the case in a
// failure.
struct Sent {
    const char* what;
    std::string bytes;
    bool endsTheSet;
};

// GoogleTest prints parameters with this, so a failure shows the name and not raw control bytes.
std::ostream& operator<<(std::ostream& out, const Sent& sent) { return out << sent.what; }

class EndsPcCharset : public ::testing::TestWithParam<Sent> {};

TEST_P(EndsPcCharset, ByAShiftOrThePrimaryFontOnly)
{
    EXPECT_EQ(consoles::EndsPcCharset(GetParam().bytes), GetParam().endsTheSet);
}

// The number 10 counts only as a whole parameter of a sequence ending in 'm': "0;10;1" ends the
// set, while 100, a cursor move to column 10 and the private "?10" do not.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EndsPcCharset,
    ::testing::Values(Sent{"linux sgr0", "\x1b[m\x0f", true}, Sent{"linux sgr, bold", "\x1b[0;10;1m\x0f", true},
                      Sent{"linux-basic sgr0", "\x1b[0;10m", true}, Sent{"rmpch", "\x1b[10m", true},
                      Sent{"shift out", "\x0e", true},
                      Sent{"colours after a reset", "\x1b[0;10m\x0f\x1b[30m\x1b[47m", true},
                      Sent{"setaf and setab", "\x1b[34m\x1b[47m", false},
                      Sent{"bold and blink", "\x1b[1m\x1b[5m", false},
                      Sent{"bright background 100", "\x1b[100m", false}, Sent{"smpch", "\x1b[11m", false},
                      Sent{"a move to column 10", "\x1b[6;10H", false},
                      Sent{"a private mode", "\x1b[?10m", false}, Sent{"nothing", "", false}));

TEST(ShownInPcCharset, EveryHighCodeButTheControlSequenceIntroducer)
{
    // 0x9A and 0x9C stand on either side of 0x9B, so that the gap is that one code.
    for (const uint8_t code : {0x80, 0x9A, 0x9C, 0xB1, 0xBA, 0xC4, 0xC9, 0xDB, 0xFF}) {
        EXPECT_TRUE(consoles::ShownInPcCharset(code)) << static_cast<int>(code);
    }
    for (const uint8_t code : {0x00, 0x01, 0x0E, 0x0F, 0x10, 0x1B, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x9B}) {
        EXPECT_FALSE(consoles::ShownInPcCharset(code)) << static_cast<int>(code);
    }
}

}  // namespace
