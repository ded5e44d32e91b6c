// The pass-through positions as HDVX finds them: the board's controllers
// through PCI find-class and configuration space, each position at ports of
// its own, a hung pass-through ending in HDVX's own timeout. The board runs
// on the simulated PC's virtual clock here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ata/cata.h"
#include "machines/sat/pass_through_reply.h"
#include "machines/sat/sat_board.h"
#include "machines/sat/sat_device.h"
#include "machines/sim/sim_machine.h"
#include "tests/sat/fake_transport.h"

namespace {

// Runs HDVX's own CAta against a simulated machine whose drive positions are backed by
// pass-through devices on fake transports. Board builds a transport and a SatDevice for each
// position, attaches them and installs machine and console as the platform; the tests then scan
// the controllers and send SMART RETURN STATUS through the ports. The console shows nothing and
// never has a key waiting, and its delay advances the machine's clock, so waiting costs virtual
// time only. The platform is shared, so a Board must exist before CAta scans, and only one should
// be alive at a time.
class QuietConsole : public platform::Console {
public:
    explicit QuietConsole(sim::SimMachine& machine) : m_machine(machine) {}
    uint8_t* TextBuffer() override { return m_text; }
    void SetCursorPosition(int, int) override {}
    void SetCursorShape(int) override {}
    bool PeekKey(uint16_t&) override { return false; }
    uint16_t ReadKey() override { return 0; }
    // The clock counts microseconds. The ull suffix widens the product; in 32 bits it would wrap
    // above 4,294,967 ms.
    void DelayMs(uint32_t milliseconds) override { m_machine.Clock().Advance(milliseconds * 1000ull); }
    void WriteStdout(const char*) override {}

private:
    sim::SimMachine& m_machine;
    uint8_t m_text[platform::kTextBufferBytes] = {};
};

class Board {
public:
    explicit Board(std::size_t devices) : machine(sat::SatBoard(devices)), console(machine)
    {
        for (std::size_t i = 0; i < devices; ++i) {
            // Held by pointer, so a transport keeps its address when the vector grows; the
            // SatDevice built on it below depends on that.
            transports.push_back(std::make_unique<sat_test::FakeTransport>());
            // The default answer is a healthy SMART RETURN STATUS: LBA mid 0x4F and high 0xC2 come
            // back unchanged with status 0x50. Tests that need a failure replace it after
            // construction.
            transports.back()->reply = sat_test::CheckCondition(
                sat_test::DescriptorSense({0, 0, 0, 0, 0, 0x4F, 0, 0xC2, 0xA0, 0x00, 0x50, 0}, false));
            satDevices.push_back(std::make_unique<sat::SatDevice>(*transports.back()));
            EXPECT_TRUE(machine.AttachDevice(sat::SatPlace(i), satDevices.back().get()));
        }
        platform::Install(&machine, &console);
    }
    // This body runs before the members are destroyed, so the platform never points at a dead
    // machine or console.
    ~Board() { platform::Install(nullptr, nullptr); }
    // The platform holds the addresses of this object's machine and console, so a Board has to
    // stay where it was built.
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // SelectDrive comes first because the registers set afterwards name no position. The result is
    // that of Exec28, 1 on success and 0 on failure, with details left in the CAta object.
    uint8_t SmartReturnStatus(CAta& ata, uint8_t position)
    {
        ata.SelectDrive(position);
        ata.SetRegs28(ata::kSmartReturnStatus, 0, 0, ata::kSmartSignatureMid, ata::kSmartSignatureHigh,
                      ata::kDeviceDefault, ata::kCmdSmart);
        return ata.Exec28(ata.m_cmdRegs, kProtocolNonData);
    }

    std::vector<std::unique_ptr<sat_test::FakeTransport>> transports;
    std::vector<std::unique_ptr<sat::SatDevice>> satDevices;
    // Declared after the devices, so it is destroyed before them while it still holds their raw
    // pointers, and before the console, which keeps a reference to it.
    sim::SimMachine machine;
    QuietConsole console;
};

TEST(SatBoard, PlacesFollowTheDeviceOrder)
{
    // Four positions to a controller, two to a channel: position 7 is controller 7 / 4 = 1,
    // channel 3 / 2 = 1, slot 1.
    const struct {
        std::size_t position;
        int controller, channel, slot;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 1, 0}, {3, 0, 1, 1},
                 {4, 1, 0, 0}, {7, 1, 1, 1}, {15, 3, 1, 1}};
    for (const auto& c : cases) {
        const sim::DrivePlace place = sat::SatPlace(c.position);
        EXPECT_EQ(place.controller, c.controller) << c.position;
        EXPECT_EQ(place.channel, c.channel) << c.position;
        EXPECT_EQ(place.position, c.slot) << c.position;
    }
    EXPECT_EQ(sat::SatBoard(1).controllers.size(), 1u);
    EXPECT_EQ(sat::SatBoard(4).controllers.size(), 1u);
    // The count rounds up: a fifth device needs a second controller.
    EXPECT_EQ(sat::SatBoard(5).controllers.size(), 2u);
    EXPECT_EQ(sat::SatBoard(16).controllers.size(), 4u);
}

TEST(SatBoard, DevicesGoOnlyToEmptyPlacesOfTheBoard)
{
    // Five devices give two controllers and so places 0 to 7. Place 7 can therefore be filled
    // below although it lies past the fifth device, while place 8 would need a third controller.
    sim::SimMachine machine(sat::SatBoard(5));
    sat_test::FakeTransport transport;
    sat::SatDevice first(transport);
    sat::SatDevice second(transport);
    EXPECT_TRUE(machine.AttachDevice(sat::SatPlace(4), &first));
    EXPECT_FALSE(machine.AttachDevice(sat::SatPlace(4), &second)) << "the place holds a device";
    EXPECT_FALSE(machine.AttachDevice(sat::SatPlace(8), &second)) << "no third controller on this board";
    EXPECT_FALSE(machine.AttachDevice(sim::DrivePlace{0, 2, 0}, &second)) << "no third channel";
    EXPECT_TRUE(machine.AttachDevice(sat::SatPlace(7), &second));
}

TEST(SatBoard, HdvxFindsEveryPositionAtPortsOfItsOwn)
{
    Board board(10);
    CAta ata;
    ASSERT_EQ(ata.ScanControllers(), 3);
    // The first controller answers at the legacy ports. The other channels lie 0x20 apart from
    // 0xC000, each with its control port 0x12 above its command base.
    const uint16_t commandBases[] = {0x1F0, 0x170, 0xC000, 0xC020, 0xC040, 0xC060};
    const uint16_t controlPorts[] = {0x3F6, 0x376, 0xC012, 0xC032, 0xC052, 0xC072};
    for (int channel = 0; channel < 6; ++channel) {
        EXPECT_EQ(ata.m_cmdBase[channel], commandBases[channel]) << channel;
        EXPECT_EQ(ata.m_ctlBase[channel], controlPorts[channel]) << channel;
    }
    for (uint8_t position = 0; position < 10; ++position) {
        ASSERT_EQ(board.SmartReturnStatus(ata, position), 1) << int(position) << ": " << ata.m_errorText;
        for (std::size_t device = 0; device < 10; ++device) {
            // Each position gets one command in turn, so after position 3 devices 0 to 3 hold one
            // request and the rest none. A command that reached the wrong device would upset both
            // sides of that line.
            EXPECT_EQ(board.transports[device]->requests.size(), device <= position ? 1u : 0u)
                << "position " << int(position) << " reached device " << device;
        }
    }
    EXPECT_EQ(ata.m_retRegs.lbaMid, 0x4F);
    EXPECT_EQ(ata.m_retRegs.lbaHigh, 0xC2);
}

TEST(SatBoard, HungPassThroughEndsInTheHostsTimeout)
{
    Board board(1);
    // A fresh reply drops the canned registers, which would otherwise still report a finished
    // command.
    board.transports[0]->reply = sat::PassThroughReply{};
    board.transports[0]->reply.hostStatus = sat::kHostTimedOut;
    CAta ata;
    ASSERT_EQ(ata.ScanControllers(), 1);
    ata.m_timeoutSec = 2;
    EXPECT_EQ(board.SmartReturnStatus(ata, 0), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorBsyClearTimeout);
    EXPECT_STREQ(ata.m_errorText, "BSY Clear Timeout");
    const double seconds = static_cast<double>(board.machine.Clock().NowMicros()) / 1e6;
    // The clock reading is absolute, not a difference, so the scan counts too; the half second
    // above the 2 s timeout leaves room for it.
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 2.5);
}

TEST(SatBoard, RefusedCommandIsADeviceErrorWithAbort)
{
    Board board(1);
    board.transports[0]->reply = sat::PassThroughReply{};
    // A failed call (22 is EINVAL on Linux) returns no registers, so the abort and the status 0x51
    // below are made up for the host.
    board.transports[0]->reply.callError = 22;
    CAta ata;
    ASSERT_EQ(ata.ScanControllers(), 1);
    EXPECT_EQ(board.SmartReturnStatus(ata, 0), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceError);
    EXPECT_EQ(ata.m_retRegs.error, ata::kErrorAbrt);
    EXPECT_EQ(ata.m_retRegs.status, 0x51);
}

}  // namespace
