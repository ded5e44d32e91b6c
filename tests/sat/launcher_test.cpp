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

sat::SatOptionsParse Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "hdvx-sat");
    return sat::ParseSatOptions(static_cast<int>(args.size()), args.data());
}

TEST(SatOptions, DevicesInOrderRiskOptionsAndHdvxArguments)
{
    const sat::SatOptionsParse parse =
        Parse({"/dev/sdb", "--allow-writes-to-mounted-disk", "/dev/sg3", "--", "S", "--allow-writes-to-raid-or-lvm-member"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.devices, (std::vector<std::string>{"/dev/sdb", "/dev/sg3"}));
    EXPECT_TRUE(parse.options.allowMounted);
    EXPECT_FALSE(parse.options.allowMember);
    EXPECT_EQ(parse.options.hdvxArguments, (std::vector<std::string>{"S", "--allow-writes-to-raid-or-lvm-member"}));
}

TEST(SatOptions, UsageErrors)
{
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Parse(c.args).error.find(c.error), std::string::npos) << Parse(c.args).error;
    }
    EXPECT_EQ(Parse({"--help"}).error, "");
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_EQ(Parse({"--version"}).error, "") << "needs no DEVICE";
    EXPECT_TRUE(Parse({"--version"}).options.version);
}

TEST(ProbeIdentify, AnAtaDriveAnswersWithItsBlock)
{
    sat_test::FakeTransport transport;
    transport.dataIn.assign(512, 0);
    transport.dataIn[0] = 0x40;
    transport.reply = sat_test::CheckCondition(
        sat_test::DescriptorSense({0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, 0x50, 0}, false));
    EXPECT_EQ(sat::ProbeIdentify(transport), sat::ProbeResult::kAtaDrive);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].cdb[0], 0x85);
    EXPECT_EQ(transport.requests[0].cdb[14], 0xEC);
    EXPECT_EQ(transport.sent[0].size(), 512u);
}

TEST(ProbeIdentify, OtherAnswersAreNoAtaDriveOrNoPermission)
{
    const std::vector<uint8_t> good = sat_test::DescriptorSense({0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, 0x50, 0}, false);
    const std::vector<uint8_t> aborted{0xF0, 0, 0x0B, 0x04, 0x51, 0xA0, 0x01, 0x0A, 0, 0x01, 0, 0, 0, 0};
    const std::vector<uint8_t> invalid{0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x20, 0x00};
    const struct {
        const char* name;
        sat::PassThroughReply reply;
        uint8_t word0High;
        sat::ProbeResult result;
    } cases[] = {
        {"ATAPI device", sat_test::CheckCondition(good), 0x85, sat::ProbeResult::kNotAta},
        {"drive aborts", sat_test::CheckCondition(aborted), 0x00, sat::ProbeResult::kNotAta},
        {"SCSI device: invalid opcode", sat_test::CheckCondition(invalid), 0x00, sat::ProbeResult::kNotAta},
        {"no SG_IO on this node", sat::PassThroughReply{ENOTTY, 0, 0, 0, 0, {}}, 0x00, sat::ProbeResult::kNotAta},
        {"no right to send it", sat::PassThroughReply{EPERM, 0, 0, 0, 0, {}}, 0x00, sat::ProbeResult::kNoPermission},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sat_test::FakeTransport transport;
        transport.dataIn.assign(512, 0);
        transport.dataIn[1] = c.word0High;
        transport.reply = c.reply;
        EXPECT_EQ(sat::ProbeIdentify(transport), c.result);
    }
}

}  // namespace
