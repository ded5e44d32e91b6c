// hdvx-sat's command line and its probe for an ATA drive behind the
// translation.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "machines/sat/device_opening.h"
#include "machines/sat/sat_options.h"
#include "tests/sat/fake_transport.h"

namespace {

// Exercises the command-line parser and the ATA probe without touching a device node. Parse adds a
// program name in front, so each argument list reads as a user would type it, and the option tests
// compare the parsed fields or the error text. The probe tests load a FakeTransport with a reply
// and 512 data bytes, call ProbeIdentify once and judge its result, its text and the recorded
// request. The reply decides whether the data counts at all; word 0 of the data then separates an
// ATA drive from an ATAPI device.
sat::SatOptionsParse Parse(std::vector<const char*> args)
{
    // The parser takes argv as main does, so slot 0 must hold a program name or the first real
    // argument would stand in its place. args is a copy, which lets UsageErrors parse the same row
    // twice.
    args.insert(args.begin(), "hdvx-sat");
    return sat::ParseSatOptions(static_cast<int>(args.size()), args.data());
}

TEST(SatOptions, DevicesInOrderRiskOptionsAndHdvxArguments)
{
    const sat::SatOptionsParse parse = Parse({"/dev/sdb", "--allow-writes-to-mounted-disk", "/dev/sg3",
                                              "--", "S", "--allow-writes-to-raid-or-lvm-member"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.devices, (std::vector<std::string>{"/dev/sdb", "/dev/sg3"}));
    EXPECT_TRUE(parse.options.allowMounted);
    // The member option stands after --, so it must travel on in hdvxArguments and leave this flag
    // false.
    EXPECT_FALSE(parse.options.allowMember);
    EXPECT_EQ(parse.options.hdvxArguments,
              (std::vector<std::string>{"S", "--allow-writes-to-raid-or-lvm-member"}));
}

TEST(SatOptions, ReportFileAndQuietAmongTheDevices)
{
    const sat::SatOptionsParse parse =
        Parse({"--report", "r.json", "/dev/sg0", "--quiet", "/dev/sg1", "--", "S"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.reportFile, "r.json");
    EXPECT_TRUE(parse.options.quiet);
    EXPECT_EQ(parse.options.devices, (std::vector<std::string>{"/dev/sg0", "/dev/sg1"}));
    // The joined form --report=x.json must work like the two-word form, also after a DEVICE.
    EXPECT_EQ(Parse({"/dev/sg0", "--report=x.json"}).options.reportFile, "x.json");
    EXPECT_EQ(Parse({"/dev/sg0", "--", "--report", "r.json"}).options.hdvxArguments,
              (std::vector<std::string>{"--report", "r.json"}))
        << "after -- everything is HDVX's";
}

TEST(SatOptions, UsageErrors)
{
    // One more than the 16 devices allowed. The same path is repeated, so the limit counts
    // arguments, not distinct devices.
    std::vector<const char*> seventeen;
    for (int i = 0; i < 17; ++i) {
        seventeen.push_back("/dev/sg0");
    }
    const struct {
        const char* name;
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {"nothing", {}, "no DEVICE given"},
        {"only HDVX arguments", {"--", "S"}, "no DEVICE given"},
        {"unknown option", {"/dev/sda", "--force"}, "unknown option --force"},
        {"too many devices", seventeen, "at most 16 devices"},
        {"report without a file", {"/dev/sda", "--report"}, "option --report needs a value"},
        {"report with an empty file", {"/dev/sda", "--report="}, "option --report needs a value"},
        {"two reports", {"/dev/sda", "--report", "a", "--report", "b"}, "option --report given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A substring match leaves room for more text around the message. A parse that wrongly
        // succeeds has an empty error, finds nothing and fails the row.
        EXPECT_NE(Parse(c.args).error.find(c.error), std::string::npos) << Parse(c.args).error;
    }
    // Without a DEVICE, --help must not end in "no DEVICE given", unlike the empty command line
    // above.
    EXPECT_EQ(Parse({"--help"}).error, "");
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_EQ(Parse({"--version"}).error, "") << "needs no DEVICE";
    EXPECT_TRUE(Parse({"--version"}).options.version);
}

// IDENTIFY DEVICE as Linux 6.1 answers it with CK_COND: on a PIIX channel,
// descriptor sense RECOVERED ERROR 00/1D with the final status; on AHCI,
// fixed-format sense ABORTED COMMAND 47/00 (at the offsets 6.1 writes) with
// the PIO Setup frame's status, DRQ still set, every byte delivered.
const std::vector<uint8_t> kPiixIdentifySense =
    sat_test::DescriptorSense({0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, 0x50, 0}, false);
// Byte 7 announces 0x0A further bytes, which makes 8 + 10 = 18 in all. Error 0x00, status 0x58,
// device 0xA0 and count 1 sit in bytes 8 to 11, not in bytes 3 to 6 as in the "aborted" sample
// further down.
const std::vector<uint8_t> kAhciIdentifySense{0x70, 0,    0x0B, 0,    0,    0, 0, 0x0A, 0x00,
                                              0x58, 0xA0, 0x01, 0x47, 0x00, 0, 0, 0x00, 0x01};

TEST(ProbeIdentify, AnAtaDriveAnswersWithItsBlockOnEitherController)
{
    for (const auto& sense : {kPiixIdentifySense, kAhciIdentifySense}) {
        SCOPED_TRACE(sense[0] == 0x72 ? "PIIX" : "AHCI");
        sat_test::FakeTransport transport;
        transport.dataIn.assign(512, 0);
        // Words are little-endian, so word 0 becomes 0x0040; its bit 15 is clear, which marks an
        // ATA device.
        transport.dataIn[0] = 0x40;
        transport.reply = sat_test::CheckCondition(sense);
        const sat::ProbeAnswer answer = sat::ProbeIdentify(transport);
        EXPECT_EQ(answer.result, sat::ProbeResult::kAtaDrive) << answer.returned;
        ASSERT_EQ(transport.requests.size(), 1u);
        // 0x85 is ATA PASS-THROUGH (16), which carries the ATA command in byte 14; 0xEC there is
        // IDENTIFY DEVICE.
        EXPECT_EQ(transport.requests[0].cdb[0], 0x85);
        EXPECT_EQ(transport.requests[0].cdb[14], 0xEC);
        // sent holds the buffer as it was on entry to Execute, so this is the size the probe asked
        // for, not what came back.
        EXPECT_EQ(transport.sent[0].size(), 512u);
    }
}

TEST(ProbeIdentify, OtherAnswersAreNoAtaDriveOrNoPermissionAndSayWhatCameBack)
{
    const std::vector<uint8_t> aborted{0xF0, 0, 0x0B, 0x04, 0x51, 0xA0, 0x01, 0x0A, 0, 0x01, 0, 0, 0, 0};
    const std::vector<uint8_t> invalid{0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x20, 0x00};
    sat::PassThroughReply drqShort = sat_test::CheckCondition(kAhciIdentifySense);
    // The same sense as the AHCI success above; only the residual differs. 512 of 512 bytes left
    // over means nothing arrived, so status 0x58 can't count as a delivered block.
    drqShort.residual = 512;
    sat::PassThroughReply hostError = sat_test::CheckCondition(kAhciIdentifySense);
    // Here the residual isn't raised, yet a non-zero host status alone must keep the sense from
    // being taken as success.
    hostError.hostStatus = 0x07;
    const struct {
        const char* name;
        sat::PassThroughReply reply;
        uint8_t word0High;
        sat::ProbeResult result;
        const char* returned;
    } cases[] = {
        {"ATAPI device", sat_test::CheckCondition(kPiixIdentifySense), 0x85, sat::ProbeResult::kNotAta,
         "the identification of an ATAPI device"},
        {"drive aborts", sat_test::CheckCondition(aborted), 0x00, sat::ProbeResult::kNotAta,
         "SCSI status 0x02, sense key 0x0B, ASC/ASCQ 0x00/0x00, ATA status 0x51, error 0x04, residual 0 "
         "of 512 bytes"},
        {"SCSI device: invalid opcode", sat_test::CheckCondition(invalid), 0x00,
         sat::ProbeResult::kNotAta,
         "SCSI status 0x02, sense key 0x05, ASC/ASCQ 0x20/0x00, no ATA registers, residual 0 of 512 "
         "bytes"},
        {"DRQ set and no data", drqShort, 0x00, sat::ProbeResult::kNotAta,
         "SCSI status 0x02, sense key 0x0B, ASC/ASCQ 0x47/0x00, ATA status 0x58, error 0x00, residual "
         "512 of 512 bytes"},
        {"DRQ set after a transport error", hostError, 0x00, sat::ProbeResult::kNotAta,
         "SCSI status 0x02, host status 0x07, sense key 0x0B"},
        {"no SG_IO on this node", sat::PassThroughReply{ENOTTY, 0, 0, 0, 0, {}}, 0x00,
         sat::ProbeResult::kNotAta, "the SG_IO call failed: "},
        {"no right to send it", sat::PassThroughReply{EPERM, 0, 0, 0, 0, {}}, 0x00,
         sat::ProbeResult::kNoPermission, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sat_test::FakeTransport transport;
        transport.dataIn.assign(512, 0);
        // The high byte of word 0: 0x85 gives 0x8500 with bit 15 set, an ATAPI device, even though
        // the reply itself is a success.
        transport.dataIn[1] = c.word0High;
        transport.reply = c.reply;
        const sat::ProbeAnswer answer = sat::ProbeIdentify(transport);
        EXPECT_EQ(answer.result, c.result);
        // Position 0 makes this a prefix test, so a row may stop early, as the SG_IO row does
        // before the system's own error text.
        EXPECT_EQ(answer.returned.find(c.returned), 0u) << answer.returned;
    }
}

}  // namespace
