// Runs the COMPREHENSIVE TEST headless on simulated drives and sets its wall
// time beside a floor: what the protocol fixes of one READ VERIFY command of
// the same run (its port accesses and the settling loop after device
// selection), replayed as often as the scan issued the command, against the
// same simulated channel and with no HDVX logic between them. Each drive is
// timed in pairs, HDVX then floor, and reported on its own line.
//
//   hdvx_bench_comprehensive [--pairs N] [--drive "80 GB"|"2 TB"] [--sectors N]
//
// --sectors adds a drive of that many sectors: a small drive above 2^28
// sectors takes the 48-bit path in about a tenth of the 2 TB run's commands,
// short enough to count its instructions under callgrind.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/chdvx.h"
#include "bench/paired_timing.h"
#include "bench/port_recorder.h"
#include "consoles/headless_console.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultPairs = 5;

struct BenchDrive {
    std::string name;
    uint64_t sectors;
};

const BenchDrive kDrives[] = {
    {"80 GB", 156301488},
    {"2 TB", 3907029168u},
};

// The READ VERIFY whose accesses are captured, counted from the scan's start.
constexpr uint64_t kCapturedCommand = 1000;

sim::MachineDescription OneDriveMachine(uint64_t sectors)
{
    sim::DriveConfig drive;
    drive.model = "KORVANE KD50080AT";
    drive.serial = "KVBENCH001";
    drive.firmware = "KD5.10";
    drive.sectorCount = sectors;
    drive.lba48 = true;
    // Without seek time every replayed command, always at the same LBA,
    // keeps the drive busy exactly as long as the recorded one did.
    drive.seekMicros = 0;

    sim::ControllerDescription controller;
    controller.kind = "legacy-ide";
    controller.pci.vendorId = 0x8086;
    controller.pci.deviceId = 0x7010;
    controller.pci.classCode = 0x010180;
    controller.pci.device = 7;
    controller.pci.function = 1;
    controller.decode = sim::ChannelDecode::kLegacy;
    controller.channels[sim::kPrimaryChannel].drives[sim::kMasterPosition] = drive;

    sim::MachineDescription description;
    description.controllers.push_back(controller);
    return description;
}

bool IsReadVerify(uint8_t opcode)
{
    return opcode == ata::kCmdReadVerify || opcode == ata::kCmdReadVerifyExt;
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The simulated PC, its headless console and the application object set up
// as the flows leave them before a test of drive position 0.
class BenchPc {
public:
    explicit BenchPc(uint64_t sectors)
        : machine(OneDriveMachine(sectors)),
          recorder(machine),
          console(
              consoles::KeyFeed{
                  .peek = [] { return std::optional<uint16_t>{}; },
                  .take = [] {},
                  .await = [] { return false; },
                  .activity = [this] { return machine.CommandCount(); },
              },
              [](uint32_t) {},
              [](const std::string& where) {
                  std::fprintf(stderr, "benchmark waits for a key at %s\n", where.c_str());
              })
    {
        platform::Install(&machine, &console);
        app.m_driveTable = table;
        app.m_controllerCount = 1;
        std::strcpy(table[0].model, "KORVANE KD50080AT");
        std::strcpy(table[0].serial, "KVBENCH001");
        std::strcpy(table[0].firmware, "KD5.10");
        app.m_cmdBase[0] = ata::kPrimaryCommandBase;
        app.m_ctlBase[0] = ata::kPrimaryControlPort;
        app.SelectDrive(0);
        if (!app.AllocBuffers(65536, 32768) || !app.IdentifyDrive() || !app.RefineFamily()) {
            std::fprintf(stderr, "the simulated drive could not be prepared\n");
            std::exit(1);
        }
        app.m_lba48 = app.m_capacity > 0x0FFFFFFF ? 1 : 0;
        app.m_timeoutSec = 60;
    }

    ~BenchPc()
    {
        app.FreeBuffers();
        platform::Install(nullptr, nullptr);
    }

    BenchPc(const BenchPc&) = delete;
    BenchPc& operator=(const BenchPc&) = delete;

    // Counts the scan's commands and, around one of them, lets the recorder
    // stand in for the machine: from the end of one command to the end of
    // the next, one whole cycle of the scan's accesses.
    void WatchScan()
    {
        machine.SetCommandObserver([this](const sim::DrivePlace&, const sim::IdeCommandEvent& e) {
            if (!IsReadVerify(e.regs.command)) {
                return;
            }
            ++verifyCommands;
            if (verifyCommands == kCapturedCommand) {
                platform::Install(&recorder, &console);
            } else if (verifyCommands == kCapturedCommand + 1) {
                platform::Install(&machine, &console);
            }
        });
    }

    sim::SimMachine machine;
    bench::RecordingMachine recorder;
    consoles::HeadlessConsole console;
    CHdvx app;
    DriveRecord table[4] = {};
    uint64_t verifyCommands = 0;
};

struct PairRun {
    bench::TimedPair times;
    bool passed = false;
    bool lba48 = false;
    uint64_t commands = 0;
    std::size_t accessesPerCommand = 0;
    std::size_t settlesPerCommand = 0;
    uint64_t scanCommands = 0;
    uint64_t replayedCommands = 0;
};

// One pair on a fresh PC: the COMPREHENSIVE TEST, then the floor replayed
// on the same channel. The observer stays in place, so the floor pays for
// it as the run did.
PairRun RunPair(const BenchDrive& drive)
{
    BenchPc pc(drive.sectors);
    pc.WatchScan();
    PairRun run;
    const uint64_t commandsBefore = pc.machine.CommandCount();
    const Clock::time_point start = Clock::now();
    const uint8_t passed = pc.app.RunComprehensiveTest(0);
    run.times.hdvxSeconds = Seconds(Clock::now() - start);
    run.commands = pc.machine.CommandCount() - commandsBefore;
    run.passed = passed && !pc.app.m_userAbort && pc.app.m_badBlockCount == 0;
    run.lba48 = pc.app.m_lba48 != 0;

    const std::vector<bench::PortAccess> trace = bench::WithSelectSettles(pc.recorder.Accesses());
    run.accessesPerCommand = pc.recorder.Accesses().size();
    run.settlesPerCommand = trace.size() - run.accessesPerCommand;
    run.scanCommands = pc.verifyCommands;
    const uint64_t replayBefore = pc.machine.CommandCount();
    const Clock::time_point floorStart = Clock::now();
    bench::Replay(trace, run.scanCommands);
    run.times.floorSeconds = Seconds(Clock::now() - floorStart);
    run.replayedCommands = pc.machine.CommandCount() - replayBefore;

    const std::vector<bench::PortAccess> settles(run.settlesPerCommand,
                                                 {bench::PortAccess::kSettle, 0, 0});
    const Clock::time_point settleStart = Clock::now();
    bench::Replay(settles, run.scanCommands);
    run.times.settleSeconds = Seconds(Clock::now() - settleStart);
    return run;
}

struct DriveResult {
    bench::PairSummary summary;
    bool passed = true;
    bool replayMatched = true;
    PairRun last;
};

DriveResult MeasureDrive(const BenchDrive& drive, int pairs)
{
    DriveResult result;
    std::vector<bench::TimedPair> times;
    for (int i = 0; i < pairs; ++i) {
        result.last = RunPair(drive);
        times.push_back(result.last.times);
        result.passed = result.passed && result.last.passed;
        result.replayMatched =
            result.replayMatched && result.last.replayedCommands == result.last.scanCommands;
    }
    result.summary = bench::Summarize(times);
    return result;
}

void Report(const BenchDrive& drive, int pairs, const DriveResult& r)
{
    const char* name = drive.name.c_str();
    const PairRun& run = r.last;
    std::printf(
        "%-5s %llu sectors, %s: COMPREHENSIVE TEST %s, %llu ATA commands; %d pairs, "
        "median (min-max):\n",
        name, static_cast<unsigned long long>(drive.sectors), run.lba48 ? "48-bit" : "28-bit",
        r.passed ? "passed" : "FAILED", static_cast<unsigned long long>(run.commands), pairs);
    std::printf("%-5s   HDVX %s s, %.0f commands/s\n", name,
                bench::MedianAndSpread(r.summary.hdvxSeconds, "%.3f").c_str(),
                run.commands / r.summary.hdvxSeconds.median);
    std::printf(
        "%-5s   floor %s s: %zu port accesses and %zu settling loop of one READ VERIFY, "
        "replayed %llu times; the settling loops alone %s s\n",
        name, bench::MedianAndSpread(r.summary.floorSeconds, "%.3f").c_str(),
        run.accessesPerCommand, run.settlesPerCommand, static_cast<unsigned long long>(run.scanCommands),
        bench::MedianAndSpread(r.summary.settleSeconds, "%.3f").c_str());
    if (!r.replayMatched) {
        std::printf("%-5s   warning: a replay executed %llu commands, not %llu\n", name,
                    static_cast<unsigned long long>(run.replayedCommands),
                    static_cast<unsigned long long>(run.scanCommands));
    }
    std::printf("%-5s   HDVX / port accesses alone %s\n", name,
                bench::MedianAndSpread(r.summary.ratioToAccesses, "%.3f").c_str());
    std::printf("%-5s HDVX / floor %s, peak resident memory %.1f MiB\n", name,
                bench::MedianAndSpread(r.summary.ratio, "%.3f").c_str(), PeakResidentMiB());
}

struct Options {
    int pairs = kDefaultPairs;
    std::vector<BenchDrive> drives;
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: hdvx_bench_comprehensive [--pairs N] [--drive \"80 GB\"|\"2 TB\"]... "
                 "[--sectors N]...\n");
    std::exit(2);
}

const BenchDrive& DriveNamed(const std::string& name)
{
    for (const BenchDrive& drive : kDrives) {
        if (name == drive.name) {
            return drive;
        }
    }
    Usage();
}

BenchDrive DriveOfSectors(const std::string& count)
{
    char* end = nullptr;
    const unsigned long long sectors = std::strtoull(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || sectors < kCapturedCommand * 256) {
        Usage();
    }
    return {"custom", sectors};
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            Usage();
        }
        if (option == "--pairs") {
            options.pairs = std::atoi(argv[++i]);
        } else if (option == "--drive") {
            options.drives.push_back(DriveNamed(argv[++i]));
        } else if (option == "--sectors") {
            options.drives.push_back(DriveOfSectors(argv[++i]));
        } else {
            Usage();
        }
    }
    if (options.pairs < 1) {
        Usage();
    }
    if (options.drives.empty()) {
        options.drives.assign(std::begin(kDrives), std::end(kDrives));
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    double worst = 0;
    std::string worstName;
    for (const BenchDrive& drive : options.drives) {
        const DriveResult result = MeasureDrive(drive, options.pairs);
        Report(drive, options.pairs, result);
        if (result.summary.ratio.median > worst) {
            worst = result.summary.ratio.median;
            worstName = drive.name;
        }
    }
    std::printf("HDVX / floor, the worse median of the drives: %.3f (%s)\n", worst, worstName.c_str());
    return 0;
}
