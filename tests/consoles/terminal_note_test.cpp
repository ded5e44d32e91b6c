/*
 * Checks that PrintableNote keeps printable ASCII and turns each other byte into a question mark.
 */
#include <gtest/gtest.h>

#include <string>

#include "consoles/terminal_note.h"

namespace {

TEST(TerminalNote, OnlyPrintableAsciiReachesTheTerminal)
{
    EXPECT_EQ(consoles::PrintableNote("Simulated PC (machine a-b_c.json): ~ok"),
              "Simulated PC (machine a-b_c.json): ~ok");
    EXPECT_EQ(consoles::PrintableNote("machine \x1b]0;evil\x07\x9b\x7f"), "machine ?]0;evil???");
    // Replacement counts bytes: é is two in UTF-8, plus the newline.
    EXPECT_EQ(consoles::PrintableNote("caf\xc3\xa9\n"), "caf???");
}

}  // namespace
