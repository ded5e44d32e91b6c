/*
 * Compares escaped text with a table: malformed UTF-8 is escaped byte by byte, while line breaks
 * and well-formed printable characters stay.
 */
#include "launch/printable_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableText, ControlBytesAndBrokenUtf8AreEscapedTextStays)
{
    // The bytes C2 9B are valid UTF-8, but for a C1 control, so they are escaped too. That literal
    // is split because \x9b2 would read as one escape.
    const struct {
        std::string input;
        std::string shown;
    } cases[] = {
        {"field \"lbaa\": unknown", "field \"lbaa\": unknown"},
        {"two\nlines", "two\nlines"},
        {"\x1b[2Jclear", "\\x1B[2Jclear"},
        {std::string("nul\0tab\t", 8), "nul\\x00tab\\x09"},
        {"del\x7f", "del\\x7F"},
        {"caf\xc3\xa9 \xe2\x80\x94", "caf\xc3\xa9 \xe2\x80\x94"},
        {"c1 \xc2\x9b"
         "2J",
         "c1 \\xC2\\x9B2J"},
        {"lone \x9b", "lone \\x9B"},
        {"cut \xe2\x80", "cut \\xE2\\x80"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launch::Printable(c.input), c.shown) << c.shown;
    }
}

}  // namespace
