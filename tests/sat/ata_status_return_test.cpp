// The output registers found in the sense data of a pass-through, in both
// formats that kernels and bridges send.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "machines/sat/ata_status_return.h"
#include "tests/sat/fake_transport.h"

namespace {

using Sense = std::vector<uint8_t>;

TEST(AtaStatusReturn, DescriptorFormatGivesEveryRegister)
{
    // The count and LBA registers hold 1 to 8 in order, upper byte before lower, so two swapped
    // registers cannot pass unnoticed. Device, error and status come after them.
    const sim::AtaRetRegs r{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xE0, 0x40, 0x51, 0};
    const std::optional<sat::AtaStatusReturn> ret =
        sat::ParseAtaStatusReturn(sat_test::DescriptorSense(r, true));
    ASSERT_TRUE(ret);
    // The extend flag given to the helper as true has to come back from the parser; only then do
    // the upper bytes checked below carry a meaning.
    EXPECT_TRUE(ret->extend);
    EXPECT_EQ(ret->regs.error, 0x40);
    EXPECT_EQ(ret->regs.status, 0x51);
    EXPECT_EQ(ret->regs.device, 0xE0);
    EXPECT_EQ(ret->regs.countHob, 0x01);
    EXPECT_EQ(ret->regs.count, 0x02);
    EXPECT_EQ(ret->regs.lbaLowHob, 0x03);
    EXPECT_EQ(ret->regs.lbaLow, 0x04);
    EXPECT_EQ(ret->regs.lbaMidHob, 0x05);
    EXPECT_EQ(ret->regs.lbaMid, 0x06);
    EXPECT_EQ(ret->regs.lbaHighHob, 0x07);
    EXPECT_EQ(ret->regs.lbaHigh, 0x08);
}

TEST(AtaStatusReturn, HobBytesCountOnlyWithTheExtendBit)
{
    // The upper bytes are non-zero on purpose: with the extend flag false the parser must report
    // them as 0, while the lower bytes, such as LBA low 0x04, still come through.
    const sim::AtaRetRegs r{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xA0, 0x00, 0x50, 0};
    const std::optional<sat::AtaStatusReturn> ret =
        sat::ParseAtaStatusReturn(sat_test::DescriptorSense(r, false));
    ASSERT_TRUE(ret);
    EXPECT_FALSE(ret->extend);
    EXPECT_EQ(ret->regs.countHob, 0);
    EXPECT_EQ(ret->regs.lbaLowHob, 0);
    EXPECT_EQ(ret->regs.lbaMidHob, 0);
    EXPECT_EQ(ret->regs.lbaHighHob, 0);
    EXPECT_EQ(ret->regs.lbaLow, 0x04);
}

TEST(AtaStatusReturn, StatusDescriptorIsFoundAfterOthers)
{
    // An information descriptor (code 0x00, 10 bytes) comes first.
    const Sense sense{0x72, 0x0B, 0x00, 0x00, 0, 0,    0, 0x1A, 0x00, 0x0A, 0x80, 0,
                      0,    0,    0,    0,    0, 0,    0, 0,    0x09, 0x0C, 0x00, 0x04,
                      0,    0x01, 0,    0x11, 0, 0x22, 0, 0x33, 0xA0, 0x51};
    // The parser has to step over descriptors by their length. The first starts at byte 8 and
    // takes 2 + 0x0A = 12 bytes, so the status descriptor (code 0x09, length 0x0C) starts at byte
    // 20 and ends with the buffer at byte 34, which agrees with the additional length 0x1A = 26
    // after the 8-byte header.
    const std::optional<sat::AtaStatusReturn> ret = sat::ParseAtaStatusReturn(sense);
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->regs.error, 0x04);
    EXPECT_EQ(ret->regs.status, 0x51);
    EXPECT_EQ(ret->regs.lbaLow, 0x11);
    EXPECT_EQ(ret->regs.lbaMid, 0x22);
    EXPECT_EQ(ret->regs.lbaHigh, 0x33);
}

TEST(AtaStatusReturn, FixedFormatGivesTheCurrentRegisters)
{
    // ABORTED COMMAND for WRITE BUFFER, as Linux's libata builds it.
    const Sense sense{0xF0, 0x00, 0x0B, 0x04, 0x51, 0xA0, 0x01, 0x0A, 0x00,
                      0x01, 0x4F, 0xC2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // In the fixed format, bytes 3 to 6 hold error, status, device and count, and bytes 9 to 11
    // hold LBA low, mid and high. The top bit of 0xF0 marks the information field as valid.
    const std::optional<sat::AtaStatusReturn> ret = sat::ParseAtaStatusReturn(sense);
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->regs.error, 0x04);
    EXPECT_EQ(ret->regs.status, 0x51);
    EXPECT_EQ(ret->regs.device, 0xA0);
    EXPECT_EQ(ret->regs.count, 0x01);
    EXPECT_EQ(ret->regs.lbaLow, 0x01);
    EXPECT_EQ(ret->regs.lbaMid, 0x4F);
    EXPECT_EQ(ret->regs.lbaHigh, 0xC2);
    // Byte 8 carries the flags for extended commands; it is 0 here.
    EXPECT_FALSE(ret->extend);
    // The sense key is read from the same buffer by a separate function; it is the 0x0B in byte 2.
    const std::optional<sat::SenseCode> code = sat::ParseSenseCode(sense);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->key, sat::kSenseKeyAbortedCommand);
}

TEST(AtaStatusReturn, FixedFormatFlagsUpperBytesOfExtendedCommands)
{
    // No valid bit; ATA PASS-THROUGH INFORMATION AVAILABLE says the fields hold registers.
    const Sense sense{0x70, 0x00, 0x01, 0x00, 0x50, 0xE0, 0x00,
                      0x0A, 0xE0, 0x10, 0x20, 0x30, 0x00, 0x1D};
    // Bytes 12 and 13, 0x00 and 0x1D, are the additional sense code that vouches for the registers
    // here, as the response code 0x70 has no valid bit.
    const std::optional<sat::AtaStatusReturn> ret = sat::ParseAtaStatusReturn(sense);
    ASSERT_TRUE(ret);
    EXPECT_TRUE(ret->extend);
    // Byte 8 is 0xE0: 0x80 for extend, 0x40 for a non-zero upper count and 0x20 for a non-zero
    // upper LBA. The fixed format has no room for the upper bytes themselves, so the parser can
    // only report that they are not zero.
    EXPECT_TRUE(ret->countHobNonZero);
    EXPECT_TRUE(ret->lbaHobNonZero);
    EXPECT_EQ(ret->regs.status, 0x50);
    EXPECT_EQ(ret->regs.lbaHigh, 0x30);
}

TEST(AtaStatusReturn, FixedFormatAtTheOlderKernelsPlaceIsRead)
{
    // SMART READ LOG 0x9E aborted by QEMU's drive, as Linux 6.1 returns it:
    // registers from byte 8 on, LBA mid and high cut off by the length.
    const Sense sense{0x70, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x04,
                      0x41, 0xA0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9E};
    // The usual register bytes 3 to 6 are all zero here. Error, status, device and count stand in
    // bytes 8 to 11 instead, and LBA low is the last byte, 17. The additional length 0x0A ends the
    // data at 8 + 10 = 18 bytes.
    const std::optional<sat::AtaStatusReturn> ret = sat::ParseAtaStatusReturn(sense);
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->regs.error, 0x04);
    EXPECT_EQ(ret->regs.status, 0x41);
    EXPECT_EQ(ret->regs.device, 0xA0);
    EXPECT_EQ(ret->regs.count, 0x02);
    EXPECT_EQ(ret->regs.lbaLow, 0x9E);
    // The known flags let a caller tell a register that was cut off from one that really holds 0.
    EXPECT_TRUE(ret->lbaLowKnown);
    EXPECT_FALSE(ret->lbaMidKnown);
    EXPECT_FALSE(ret->lbaHighKnown);
    EXPECT_FALSE(ret->extend);
}

TEST(AtaStatusReturn, SenseWithoutRegistersGivesNone)
{
    // Several cases come close to a valid answer. The cut one announces 0x0E = 14 bytes after the
    // header but only 6 are there; the short one has the right descriptor code with length 4
    // instead of 0x0C; the last has a response code outside both formats.
    const struct {
        const char* name;
        Sense sense;
    } cases[] = {
        {"empty", {}},
        {"refusal: ILLEGAL REQUEST, invalid field in CDB, information zero",
         {0x70, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x24, 0x00}},
        {"descriptor format without a status descriptor",
         {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0x0C, 0x00, 0x0A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"status descriptor cut short by the buffer",
         {0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 0x0E, 0x09, 0x0C, 0x00, 0x00, 0x00, 0x01}},
        {"status descriptor too short for its registers",
         {0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 0x06, 0x09, 0x04, 0x00, 0x00, 0x00, 0x01}},
        {"unknown response code", {0x7F, 0x01, 0x00, 0x1D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Finding nothing must give an empty optional, not registers full of zeros that a caller
        // could take for a real status.
        EXPECT_FALSE(sat::ParseAtaStatusReturn(c.sense));
    }
}

}  // namespace
