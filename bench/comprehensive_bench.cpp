// Runs the COMPREHENSIVE TEST headless on simulated drives and sets its wall
// time beside a floor: the port accesses of one READ VERIFY command of the
// same run, replayed as often as the scan issued the command, against the
// same simulated channel and with no HDVX logic between them.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/chdvx.h"
#include "consoles/headless_console.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"
#include "platform/forwarding_machine.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BenchDrive {
    const char* name;
    uint64_t sectors;
    // Short runs are repeated and the fastest counts, to keep noise out.
    int runs;
};

constexpr BenchDrive kDrives[] = {
    {"80 GB", 156301488, 5},
    {"2 TB", 3907029168u, 1},
};

// The READ VERIFY whose accesses are captured, counted from the scan's start.
constexpr uint64_t kCapturedCommand = 1000;

// One port access as the system made it.
struct PortAccess {
    enum Kind : uint8_t { kIn8, kIn16, kIn32, kOut8, kOut16, kOut32, kIns, kOuts };
    Kind kind;
    uint16_t port;
    uint32_t value;  // value written, or doublewords moved
};

// Forwards everything to the simulated PC and notes the port accesses.
class RecordingMachine : public platform::ForwardingMachine {
public:
    explicit RecordingMachine(platform::Machine& target) : ForwardingMachine(target) {}

    const std::vector<PortAccess>& Accesses() const { return m_accesses; }

    uint8_t InByte(uint16_t port) override
    {
        Note(PortAccess::kIn8, port, 0);
        return Target().InByte(port);
    }
    uint16_t InWord(uint16_t port) override
    {
        Note(PortAccess::kIn16, port, 0);
        return Target().InWord(port);
    }
    uint32_t InDword(uint16_t port) override
    {
        Note(PortAccess::kIn32, port, 0);
        return Target().InDword(port);
    }
    void OutByte(uint16_t port, uint8_t value) override
    {
        Note(PortAccess::kOut8, port, value);
        Target().OutByte(port, value);
    }
    void OutWord(uint16_t port, uint16_t value) override
    {
        Note(PortAccess::kOut16, port, value);
        Target().OutWord(port, value);
    }
    void OutDword(uint16_t port, uint32_t value) override
    {
        Note(PortAccess::kOut32, port, value);
        Target().OutDword(port, value);
    }
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override
    {
        Note(PortAccess::kIns, port, count);
        Target().InsDwords(port, dest, count);
    }
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override
    {
        Note(PortAccess::kOuts, port, count);
        Target().OutsDwords(port, src, count);
    }

private:
    void Note(PortAccess::Kind kind, uint16_t port, uint32_t value)
    {
        m_accesses.push_back({kind, port, value});
    }

    std::vector<PortAccess> m_accesses;
};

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

struct RunResult {
    bool passed = false;
    bool lba48 = false;
    double hdvxSeconds = 0;
    uint64_t commands = 0;
    std::size_t accessesPerCommand = 0;
    uint64_t scanCommands = 0;
    uint64_t replayedCommands = 0;
    double floorSeconds = 0;
};

// The simulated PC, its headless console and the application object set up
// as the flows leave them before a test of drive position 0.
class BenchPc {
public:
    explicit BenchPc(uint64_t sectors)
        : machine(OneDriveMachine(sectors)),
          recorder(machine),
          console(consoles::KeyFeed{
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
    RecordingMachine recorder;
    consoles::HeadlessConsole console;
    CHdvx app;
    DriveRecord table[4] = {};
    uint64_t verifyCommands = 0;
};

// Keeps the replayed reads from being optimised away.
volatile uint32_t g_readSink = 0;

void Replay(const std::vector<PortAccess>& accesses, uint64_t times)
{
    static uint32_t scratch[65536 / 4];
    uint32_t sink = 0;
    for (uint64_t i = 0; i < times; ++i) {
        for (const PortAccess& a : accesses) {
            switch (a.kind) {
            case PortAccess::kIn8: sink += platform::InByte(a.port); break;
            case PortAccess::kIn16: sink += platform::InWord(a.port); break;
            case PortAccess::kIn32: sink += platform::InDword(a.port); break;
            case PortAccess::kOut8: platform::OutByte(a.port, static_cast<uint8_t>(a.value)); break;
            case PortAccess::kOut16:
                platform::OutWord(a.port, static_cast<uint16_t>(a.value));
                break;
            case PortAccess::kOut32: platform::OutDword(a.port, a.value); break;
            case PortAccess::kIns: platform::InsDwords(a.port, scratch, a.value); break;
            case PortAccess::kOuts: platform::OutsDwords(a.port, scratch, a.value); break;
            }
        }
    }
    g_readSink = sink;
}

RunResult RunDrive(const BenchDrive& drive)
{
    BenchPc pc(drive.sectors);
    pc.WatchScan();
    RunResult result;
    const uint64_t commandsBefore = pc.machine.CommandCount();
    const Clock::time_point start = Clock::now();
    const uint8_t passed = pc.app.RunComprehensiveTest(0);
    result.hdvxSeconds = Seconds(Clock::now() - start);
    result.commands = pc.machine.CommandCount() - commandsBefore;
    result.passed = passed && !pc.app.m_userAbort && pc.app.m_badBlockCount == 0;
    result.lba48 = pc.app.m_lba48 != 0;

    // The observer stays in place, so the floor pays for it as the run did.
    const std::vector<PortAccess>& trace = pc.recorder.Accesses();
    result.accessesPerCommand = trace.size();
    result.scanCommands = pc.verifyCommands;
    const uint64_t replayBefore = pc.machine.CommandCount();
    const Clock::time_point floorStart = Clock::now();
    Replay(trace, result.scanCommands);
    result.floorSeconds = Seconds(Clock::now() - floorStart);
    result.replayedCommands = pc.machine.CommandCount() - replayBefore;
    return result;
}

RunResult BestOf(const BenchDrive& drive)
{
    RunResult best;
    for (int run = 0; run < drive.runs; ++run) {
        const RunResult result = RunDrive(drive);
        if (run == 0) {
            best = result;
            continue;
        }
        best.hdvxSeconds = std::min(best.hdvxSeconds, result.hdvxSeconds);
        best.floorSeconds = std::min(best.floorSeconds, result.floorSeconds);
        best.passed = best.passed && result.passed;
    }
    return best;
}

void Report(const BenchDrive& drive, const RunResult& r)
{
    std::printf("%-5s %llu sectors, %s, best of %d: COMPREHENSIVE TEST %s in %.3f s, "
                "%llu ATA commands, %.0f commands/s, peak resident memory %.1f MiB\n",
                drive.name, static_cast<unsigned long long>(drive.sectors),
                r.lba48 ? "48-bit" : "28-bit", drive.runs, r.passed ? "passed" : "FAILED",
                r.hdvxSeconds, static_cast<unsigned long long>(r.commands),
                r.commands / r.hdvxSeconds, PeakResidentMiB());
    std::printf("%-5s floor: %zu port accesses of one READ VERIFY, replayed %llu times in "
                "%.3f s, %.0f commands/s; HDVX / floor %.3f\n",
                drive.name, r.accessesPerCommand, static_cast<unsigned long long>(r.scanCommands),
                r.floorSeconds, r.replayedCommands / r.floorSeconds,
                r.hdvxSeconds / r.floorSeconds);
    if (r.replayedCommands != r.scanCommands) {
        std::printf("%-5s warning: the replay executed %llu commands\n", drive.name,
                    static_cast<unsigned long long>(r.replayedCommands));
    }
}

}  // namespace

int main()
{
    double hdvx = 0;
    double floor = 0;
    for (const BenchDrive& drive : kDrives) {
        const RunResult result = BestOf(drive);
        Report(drive, result);
        hdvx += result.hdvxSeconds;
        floor += result.floorSeconds;
    }
    std::printf("HDVX / floor: %.3f\n", hdvx / floor);
    return 0;
}
