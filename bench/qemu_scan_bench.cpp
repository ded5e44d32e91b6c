// Runs in QEMU's guest, as root, with no kernel driver on the IDE
// controller: HDVX's all-area scan of the drive at primary master over the
// direct-port machine of hdvx, timed in pairs against a bare loop that
// makes exactly the same port accesses for the same READ VERIFY commands
// (checked first, access by access), with the settling loop where the
// protocol counts it and nothing else between them.
//
//   hdvx_bench_qemu_scan [PAIRS]
#include <sys/io.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/chdvx.h"
#include "ata/select_settle.h"
#include "bench/bare_read_verify.h"
#include "bench/paired_timing.h"
#include "bench/port_recorder.h"
#include "consoles/headless_console.h"
#include "machines/linux/linux_machine.h"
#include "machines/linux/port_privilege.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultPairs = 5;
constexpr uint32_t kScanBlock = 256;
constexpr uint32_t kLargest28BitCapacity = 0x0FFFFFFF;
constexpr int kTickReads = 200000;
constexpr bench::ChannelPorts kPrimary{ata::kPrimaryCommandBase, ata::kPrimaryControlPort};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The ports themselves, as the bare loop reaches them.
struct DirectPorts {
    uint8_t In8(uint16_t port) { return inb(port); }
    void Out8(uint16_t port, uint8_t value) { outb(value, port); }
};

// The installed machine's ports, each access noted.
struct RecordedPorts {
    uint8_t In8(uint16_t port)
    {
        accesses.push_back({bench::PortAccess::kIn8, port, 0});
        return platform::InByte(port);
    }
    void Out8(uint16_t port, uint8_t value)
    {
        accesses.push_back({bench::PortAccess::kOut8, port, value});
        platform::OutByte(port, value);
    }
    std::vector<bench::PortAccess> accesses;
};

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "hdvx_bench_qemu_scan: %s\n", why.c_str());
    std::exit(1);
}

class GuestPc {
public:
    GuestPc()
        : console(
              machine.PortAccesses(), [](uint32_t) {},
              [](const std::string& where) { Fail("the scan waits for a key at " + where); })
    {
        platform::Install(&machine, &console);
        app.m_driveTable = table;
        app.m_controllerCount = 1;
        app.m_cmdBase[0] = kPrimary.commandBase;
        app.m_ctlBase[0] = kPrimary.controlPort;
        app.SelectDrive(0);
        if (!app.AllocBuffers(65536, 32768) || !app.IdentifyDrive()) {
            Fail("the drive at primary master does not answer IDENTIFY DEVICE");
        }
        if (app.m_capacity == 0 || app.m_capacity > kLargest28BitCapacity) {
            Fail("the bare loop issues 28-bit commands: give the guest a disk under 128 GiB");
        }
        app.m_lba48 = 0;
        app.m_timeoutSec = 60;
    }

    ~GuestPc() { app.FreeBuffers(); }
    GuestPc(const GuestPc&) = delete;
    GuestPc& operator=(const GuestPc&) = delete;

    uint64_t Commands() const { return (uint64_t{app.m_capacity} + kScanBlock - 1) / kScanBlock; }

    // HDVX's accesses for the scan's first command beside the bare loop's.
    bool BareLoopMatches(std::size_t& accesses)
    {
        bench::RecordingMachine recorder(machine);
        platform::Install(&recorder, &console);
        app.SetLbaCommand(ata::kCmdReadVerify, 0, static_cast<uint16_t>(kScanBlock));
        const uint8_t issued = app.IssueLbaCommand(kProtocolNonData);
        platform::Install(&machine, &console);
        RecordedPorts bare;
        bench::BareReadVerify(bare, kPrimary, 0, static_cast<uint8_t>(kScanBlock));
        accesses = recorder.Accesses().size();
        return issued && recorder.Accesses() == bare.accesses;
    }

    double HdvxScanSeconds()
    {
        const Clock::time_point start = Clock::now();
        const uint8_t scanned = app.ScanAllArea();
        const double seconds = Seconds(Clock::now() - start);
        if (!scanned || app.m_badBlockCount != 0) {
            Fail("HDVX's scan did not pass the drive");
        }
        return seconds;
    }

    double BareLoopSeconds()
    {
        DirectPorts ports;
        const Clock::time_point start = Clock::now();
        for (uint32_t lba = 0; lba < app.m_capacity; lba += kScanBlock) {
            const uint32_t count = std::min(kScanBlock, app.m_capacity - lba);
            if (!bench::BareReadVerify(ports, kPrimary, lba, static_cast<uint8_t>(count))) {
                Fail("a READ VERIFY of the bare loop failed");
            }
        }
        return Seconds(Clock::now() - start);
    }

    double SettleSeconds() const
    {
        const Clock::time_point start = Clock::now();
        for (uint64_t i = 0; i < Commands(); ++i) {
            ata::CountSelectSettle();
        }
        return Seconds(Clock::now() - start);
    }

    double TickReadNanos()
    {
        const Clock::time_point start = Clock::now();
        uint32_t sum = 0;
        for (int i = 0; i < kTickReads; ++i) {
            sum += platform::BiosTicks();
        }
        tickSink = sum;
        return Seconds(Clock::now() - start) * 1e9 / kTickReads;
    }

    linuxpc::LinuxMachine machine;
    consoles::HeadlessConsole console;
    CHdvx app;
    DriveRecord table[4] = {};
    volatile uint32_t tickSink = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::atoi(argv[1]) : kDefaultPairs;
    if (pairs < 1) {
        Fail("the number of pairs must be at least 1");
    }
    const std::string denied = linuxpc::RequestPortAccess();
    if (!denied.empty()) {
        Fail(denied);
    }
    GuestPc pc;
    std::size_t accesses = 0;
    if (!pc.BareLoopMatches(accesses)) {
        Fail("the bare loop's port accesses differ from HDVX's");
    }
    std::printf(
        "drive: %u sectors, %llu READ VERIFY commands of the all-area scan, %zu port accesses each "
        "(HDVX's and the bare loop's the same)\n",
        pc.app.m_capacity, static_cast<unsigned long long>(pc.Commands()), accesses);
    std::printf("BIOS tick count: %.0f ns a read, %s\n", pc.TickReadNanos(),
                pc.machine.TicksCounted() ? "kept by the counting thread" : "each read from the monotonic clock");

    std::vector<bench::TimedPair> times;
    for (int i = 0; i < pairs; ++i) {
        bench::TimedPair pair;
        pair.hdvxSeconds = pc.HdvxScanSeconds();
        pair.floorSeconds = pc.BareLoopSeconds();
        pair.settleSeconds = pc.SettleSeconds();
        times.push_back(pair);
    }
    const bench::PairSummary summary = bench::Summarize(times);
    const double perCommand = 1e6 / static_cast<double>(pc.Commands());
    std::printf("%d pairs, median (min-max):\n", pairs);
    std::printf("  HDVX's scan %s s, %.2f us a command\n",
                bench::MedianAndSpread(summary.hdvxSeconds, "%.3f").c_str(),
                summary.hdvxSeconds.median * perCommand);
    std::printf("  bare loop %s s, %.2f us a command; of it the settling loops %s s\n",
                bench::MedianAndSpread(summary.floorSeconds, "%.3f").c_str(),
                summary.floorSeconds.median * perCommand,
                bench::MedianAndSpread(summary.settleSeconds, "%.3f").c_str());
    std::printf("  HDVX / bare loop's port accesses alone %s\n",
                bench::MedianAndSpread(summary.ratioToAccesses, "%.3f").c_str());
    std::printf("HDVX / bare loop %s\n", bench::MedianAndSpread(summary.ratio, "%.3f").c_str());
    return 0;
}
