// Runs in QEMU's guest, as root, with no kernel driver on the IDE
// controller, after hdvx_bench_qemu_check has found the bare loop's port
// accesses to be HDVX's: HDVX's all-area scan of the drive at primary
// master over the direct-port machine of hdvx, timed in pairs against the
// bare loop over the same READ VERIFY commands, with the settling loop
// where the protocol counts it and nothing else between them. Like hdvx,
// it has no machine but the direct-port one.
//
//   hdvx_bench_qemu_scan [PAIRS]
#include <sys/io.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ata/select_settle.h"
#include "bench/bare_read_verify.h"
#include "bench/paired_timing.h"
#include "bench/qemu_guest_pc.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "hdvx_bench_qemu_scan";
constexpr int kDefaultPairs = 5;
constexpr int kTickReads = 200000;

// The ports themselves, as the bare loop reaches them.
struct DirectPorts {
    uint8_t In8(uint16_t port) { return inb(port); }
    void Out8(uint16_t port, uint8_t value) { outb(value, port); }
};

class TimedGuestPc : public bench::GuestPc {
public:
    TimedGuestPc() : GuestPc(kProgram) {}

    double HdvxScanSeconds()
    {
        const Clock::time_point start = Clock::now();
        const uint8_t scanned = app.ScanAllArea();
        const double seconds = bench::SecondsSince(start);
        if (!scanned || app.m_badBlockCount != 0) {
            bench::GuestFail(kProgram, "HDVX's scan did not pass the drive");
        }
        return seconds;
    }

    double BareLoopSeconds()
    {
        DirectPorts ports;
        const Clock::time_point start = Clock::now();
        for (uint32_t lba = 0; lba < app.m_capacity; lba += bench::kGuestScanBlock) {
            const uint32_t count = std::min(bench::kGuestScanBlock, app.m_capacity - lba);
            if (!bench::BareReadVerify(ports, bench::kGuestPrimary, lba, static_cast<uint8_t>(count))) {
                bench::GuestFail(kProgram, "a READ VERIFY of the bare loop failed");
            }
        }
        return bench::SecondsSince(start);
    }

    double SettleSeconds() const
    {
        const Clock::time_point start = Clock::now();
        for (uint64_t i = 0; i < Commands(); ++i) {
            ata::CountSelectSettle();
        }
        return bench::SecondsSince(start);
    }

    double TickReadNanos()
    {
        const Clock::time_point start = Clock::now();
        uint32_t sum = 0;
        for (int i = 0; i < kTickReads; ++i) {
            sum += platform::BiosTicks();
        }
        m_tickSink = sum;
        return bench::SecondsSince(start) * 1e9 / kTickReads;
    }

private:
    volatile uint32_t m_tickSink = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::atoi(argv[1]) : kDefaultPairs;
    if (pairs < 1) {
        bench::GuestFail(kProgram, "the number of pairs must be at least 1");
    }
    TimedGuestPc pc;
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
