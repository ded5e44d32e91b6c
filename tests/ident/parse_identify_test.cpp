/*
 * Feeds hand-built IDENTIFY sectors to CIdent::ParseIdentify and checks the members it fills, with
 * no drive or command involved. The fixture ties the parser to the sector buffer once; a test then
 * sets words, parses and reads the members. Several tests parse repeatedly with the same object,
 * which also shows that flags and strings of an earlier drive do not survive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ident/cident.h"
#include "tests/ident/identify_data.h"

namespace {

class ParseIdentifyTest : public ::testing::Test {
protected:
    // Both members are constructed before this body runs, and data lives as long as ident, so the
    // borrowed pointer stays valid for the whole test.
    ParseIdentifyTest() { ident.m_readBuf = data.Bytes(); }

    IdentifyData data;
    CIdent ident;
};

// Every word gets a value with distinct high and low bytes, so a swapped
// byte order or a wrong word index shows.
uint16_t WordValue(uint32_t k) { return static_cast<uint16_t>(0x8000 | k << 4 | (k & 0x0F)); }

TEST_F(ParseIdentifyTest, FillsEveryNumericMemberFromItsWord)
{
    for (uint32_t k = 0; k < 256; ++k) {
        // Word 22 (0x16), for example, becomes 0x8166; swapped bytes would read 0x6681 and the
        // neighbouring word 23 holds 0x8177.
        data.SetWord(k, WordValue(k));
    }
    // The pattern value of word 83 is 0x8533, which has bit 10 set and would move the capacity to
    // words 100-101.
    data.SetWord(83, 0);  // capacity from words 60-61
    ident.ParseIdentify();

    struct Case {
        const char* member;
        uint32_t actual;
        uint32_t word;
    };
    const Case cases[] = {
        {"m_cylinders", ident.m_cylinders, 1},
        {"m_heads", ident.m_heads, 3},
        {"m_sectorsPerTrack", ident.m_sectorsPerTrack, 6},
        {"m_eccBytes", ident.m_eccBytes, 22},
        {"m_maxMultiple", ident.m_maxMultiple, 47},
        {"m_pioTiming", ident.m_pioTiming, 51},
        {"m_fieldValidity", ident.m_fieldValidity, 53},
        {"m_currentCylinders", ident.m_currentCylinders, 54},
        {"m_currentHeads", ident.m_currentHeads, 55},
        {"m_currentSectors", ident.m_currentSectors, 56},
        {"m_multipleSetting", ident.m_multipleSetting, 59},
        {"m_multiwordDma", ident.m_multiwordDma, 63},
        {"m_pioModes", ident.m_pioModes, 64},
        {"m_minDmaCycle", ident.m_minDmaCycle, 65},
        {"m_recDmaCycle", ident.m_recDmaCycle, 66},
        {"m_minPioCycle", ident.m_minPioCycle, 67},
        {"m_minPioIordyCycle", ident.m_minPioIordyCycle, 68},
        {"m_majorVersion", ident.m_majorVersion, 80},
        {"m_minorVersion", ident.m_minorVersion, 81},
        {"m_commandSet1", ident.m_commandSet1, 82},
        {"m_commandEnabled1", ident.m_commandEnabled1, 85},
        {"m_commandEnabled2", ident.m_commandEnabled2, 86},
        {"m_ultraDma", ident.m_ultraDma, 88},
        {"m_securityStatus", ident.m_securityStatus, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, WordValue(c.word)) << c.member;
    }
    // m_commandSet2 comes from word 83, which was cleared above, so it cannot take part in the
    // table.
    EXPECT_EQ(ident.m_commandSet2, 0);
    // The lower word holds the low half: words 57 and 58 are 0x8399 and 0x83AA, giving 0x83AA8399.
    // The cast comes before the shift to keep it out of signed int.
    EXPECT_EQ(ident.m_currentCapacity, uint32_t{WordValue(58)} << 16 | WordValue(57));
    EXPECT_EQ(ident.m_capacity, uint32_t{WordValue(61)} << 16 | WordValue(60));
}

TEST_F(ParseIdentifyTest, VendorByteIsByte288)
{
    // Byte 288 is the low byte of word 144; the different value in 289 shows if the high byte is
    // taken instead.
    data.Bytes()[288] = 0x5A;
    data.Bytes()[289] = 0xC3;
    ident.ParseIdentify();
    EXPECT_EQ(ident.m_vendorByte, 0x5A);
}

TEST_F(ParseIdentifyTest, CapacityFollowsWord83Bit10)
{
    struct Case {
        uint16_t word83;
        uint32_t expected;
    };
    // Bit 10 alone decides; the validity bits (15-14) are not looked at, and
    // words 102-103 never reach the 32-bit count.
    const Case cases[] = {
        {0x0000, 0x0FFFFFFF}, {0x4000, 0x0FFFFFFF}, {0xBBFF, 0x0FFFFFFF},
        {0x0400, 0x12345678}, {0x7C00, 0x12345678}, {0x8400, 0x12345678},
    };
    // The two counts differ, so the result tells which pair of words was used.
    data.SetDword(60, 0x0FFFFFFF);
    data.SetDword(100, 0x12345678);
    // Makes the full 48-bit count 2^32 + 0x12345678; m_capacity is still expected to be the low 32
    // bits.
    data.SetDword(102, 0x00000001);
    for (const Case& c : cases) {
        data.SetWord(83, c.word83);
        ident.ParseIdentify();
        EXPECT_EQ(ident.m_capacity, c.expected) << "word 83 = " << std::hex << c.word83;
    }
}

// HDVX's tests address 32-bit LBAs: a KORVANE drive with more sectors than
// they reach is rejected, never tested on its low part.
TEST_F(ParseIdentifyTest, CapacityBeyond32BitLbasRejectsTheDrive)
{
    // The cases share one CIdent, so their order matters: the fifth expects both flags at 0 right
    // after the fourth has set them.
    struct Case {
        const char* name;
        const char* model;
        uint16_t word83;
        uint64_t sectors48;
        uint8_t unaddressable;
        uint8_t otherSupplier;
    };
    const Case cases[] = {
        {"largest addressable", "KORVANE KD51040AT", 0x0400, 0xFFFFFFFF, 0, 0},
        {"2^32 + 100 sectors", "KORVANE KD51040AT", 0x0400, 0x100000064, 1, 1},
        {"2^33 sectors, low part 0", "KORVANE KD51040AT", 0x0400, 0x200000000, 1, 1},
        {"word 103 only", "KORVANE KD51040AT", 0x0400, 0x0001000000000000, 1, 1},
        {"no 48-bit feature: words 100-103 unused", "KORVANE KD51040AT", 0x0000, 0x100000064, 0, 0},
        {"another supplier's drive stays one", "OTHERCO OC3000", 0x0400, 0x100000064, 1, 1},
    };
    for (const Case& c : cases) {
        data.SetModel(c.model);
        data.SetWord(83, c.word83);
        // Splits the count into its words: 0x100000064 puts 0x64 into words 100-101 and 1 into
        // words 102-103.
        data.SetDword(100, static_cast<uint32_t>(c.sectors48));
        data.SetDword(102, static_cast<uint32_t>(c.sectors48 >> 32));
        ident.ParseIdentify();
        EXPECT_EQ(ident.m_capacityUnaddressable, c.unaddressable) << c.name;
        EXPECT_EQ(ident.m_otherSupplier, c.otherSupplier) << c.name;
        // A rejected drive still stores the low part, 100 for 2^32 + 100 sectors, so m_capacity
        // means nothing until m_capacityUnaddressable has been checked. Without bit 10 the result
        // is 0, because this test leaves words 60-61 at zero.
        EXPECT_EQ(ident.m_capacity, static_cast<uint32_t>(c.word83 ? c.sectors48 : 0)) << c.name;
    }
}

TEST_F(ParseIdentifyTest, StringsKeepEveryCharacterInAtaOrder)
{
    // The serial number fills words 10-19 and the firmware words 23-26; leading and inner blanks
    // must survive, and the padding too.
    data.SetString(10, 10, "   K7Q2041");
    data.SetString(23, 4, "FW 1.02");
    data.SetModel("KORVANE KC40120AX");
    ident.ParseIdentify();

    EXPECT_EQ(std::string(ident.m_serial), "   K7Q2041          ");
    EXPECT_EQ(std::string(ident.m_firmware), "FW 1.02 ");
    EXPECT_EQ(std::string(ident.m_model), "KORVANE KC40120AX" + std::string(23, ' '));
    // The terminator sits behind the full field, so the arrays need 21, 9 and 41 bytes.
    EXPECT_EQ(ident.m_serial[20], '\0');
    EXPECT_EQ(ident.m_firmware[8], '\0');
    EXPECT_EQ(ident.m_model[40], '\0');
    // The key is the first 24 characters of the model: 17 of name and 7 blanks.
    EXPECT_EQ(std::string(ident.m_modelKey), "KORVANE KC40120AX       ");
    EXPECT_EQ(ident.m_modelKey[24], '\0');
}

TEST_F(ParseIdentifyTest, StringsAreRebuiltFromZeroOnEveryParse)
{
    // All 20 characters are used, so any left over from this parse would show after the next one.
    data.SetString(10, 10, "LONGSERIALNUMBER1234");
    ident.ParseIdentify();
    // A drive that sends zero bytes leaves none of the earlier characters.
    data.SetWord(10, 0x4142);
    for (uint32_t k = 11; k < 20; ++k) {
        data.SetWord(k, 0);
    }
    ident.ParseIdentify();
    EXPECT_EQ(std::string(ident.m_serial), "AB");
    const char zeros[19] = {};
    // The string comparison above stops at the first zero byte; this one covers indexes 2 to 20,
    // terminator included.
    EXPECT_EQ(std::memcmp(ident.m_serial + 2, zeros, sizeof zeros), 0);
}

}  // namespace
