// Runs the COMPREHENSIVE TEST headless on simulated drives and sets its wall
// time beside a floor: what the protocol fixes of one READ VERIFY command of
// the same run (its port accesses and the settling loop after device
// selection), replayed as often as the scan issued the command, against the
// same simulated channel and with no HDVX logic between them. Each drive is
// timed in pairs, HDVX then floor, and reported on its own line. The
// floor's accesses and the commands to expect come from a capture run made
// first by hdvx_bench_scan_capture, so that no recording machine shares this
// program with the simulated PC and no command observer watches the timed
// run: here, as in hdvx-sim, the simulated PC is the only machine.
//
//   hdvx_bench_comprehensive [--pairs N] [--drive "80 GB"|"2 TB"] [--sectors N]
//
// --sectors adds a drive of that many sectors: a small drive above 2^28
// sectors takes the 48-bit path in about a tenth of the 2 TB run's commands,
// short enough to count its instructions under callgrind.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/paired_timing.h"
#include "bench/port_trace.h"
#include "bench/scan_capture.h"
#include "bench/scan_pc.h"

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

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "hdvx_bench_comprehensive: %s\n", why.c_str());
    std::exit(1);
}

// What the program writes to its standard output, once it has ended well.
std::string OutputOf(std::vector<std::string> words)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        Fail("no pipe for the capture");
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        output.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail(words[0] + " did not end well");
    }
    return output;
}

bench::ScanCapture CaptureScan(const BenchDrive& drive)
{
    const std::optional<bench::ScanCapture> capture =
        bench::ParseCapture(OutputOf({HDVX_BENCH_SCAN_CAPTURE, std::to_string(drive.sectors)}));
    if (!capture) {
        Fail("the capture of the " + drive.name + " drive's scan could not be read");
    }
    return *capture;
}

struct PairRun {
    bench::TimedPair times;
    bool passed = false;
    uint64_t commands = 0;
    uint64_t replayedCommands = 0;
};

// One pair on a fresh PC: the COMPREHENSIVE TEST with nothing observing it,
// then the floor replayed on the same channel.
PairRun RunPair(const BenchDrive& drive, const bench::ScanCapture& capture,
                const std::vector<bench::PortAccess>& trace, std::size_t settles)
{
    bench::ScanPc pc(drive.sectors);
    PairRun run;
    const uint64_t commandsBefore = pc.machine.CommandCount();
    const Clock::time_point start = Clock::now();
    run.passed = pc.RunComprehensiveTest();
    run.times.hdvxSeconds = bench::SecondsSince(start);
    run.commands = pc.machine.CommandCount() - commandsBefore;

    const uint64_t replayBefore = pc.machine.CommandCount();
    const Clock::time_point floorStart = Clock::now();
    bench::Replay(trace, capture.verifyCommands);
    run.times.floorSeconds = bench::SecondsSince(floorStart);
    run.replayedCommands = pc.machine.CommandCount() - replayBefore;

    const std::vector<bench::PortAccess> settleLoops(settles, {bench::PortAccess::kSettle, 0, 0});
    const Clock::time_point settleStart = Clock::now();
    bench::Replay(settleLoops, capture.verifyCommands);
    run.times.settleSeconds = bench::SecondsSince(settleStart);
    return run;
}

struct DriveResult {
    bench::ScanCapture capture;
    std::size_t settlesPerCommand = 0;
    bench::PairSummary summary;
    bool passed = true;
    // Every timed run issued the captured run's commands, every replay the
    // scan's READ VERIFY commands.
    bool runsMatched = true;
};

DriveResult MeasureDrive(const BenchDrive& drive, int pairs)
{
    DriveResult result;
    result.capture = CaptureScan(drive);
    const std::vector<bench::PortAccess> trace = bench::WithSelectSettles(result.capture.accesses);
    result.settlesPerCommand = trace.size() - result.capture.accesses.size();
    result.passed = result.capture.passed;
    std::vector<bench::TimedPair> times;
    for (int i = 0; i < pairs; ++i) {
        const PairRun run = RunPair(drive, result.capture, trace, result.settlesPerCommand);
        times.push_back(run.times);
        result.passed = result.passed && run.passed;
        result.runsMatched = result.runsMatched && run.commands == result.capture.commands &&
                             run.replayedCommands == result.capture.verifyCommands;
    }
    result.summary = bench::Summarize(times);
    return result;
}

void Report(const BenchDrive& drive, int pairs, const DriveResult& r)
{
    const char* name = drive.name.c_str();
    const bench::ScanCapture& capture = r.capture;
    std::printf(
        "%-5s %llu sectors, %s: COMPREHENSIVE TEST %s, %llu ATA commands; %d pairs, "
        "median (min-max):\n",
        name, static_cast<unsigned long long>(drive.sectors), capture.lba48 ? "48-bit" : "28-bit",
        r.passed ? "passed" : "FAILED", static_cast<unsigned long long>(capture.commands), pairs);
    std::printf("%-5s   HDVX %s s, %.0f commands/s\n", name,
                bench::MedianAndSpread(r.summary.hdvxSeconds, "%.3f").c_str(),
                capture.commands / r.summary.hdvxSeconds.median);
    std::printf(
        "%-5s   floor %s s: %zu port accesses and %zu settling loop of one READ VERIFY, "
        "replayed %llu times; the settling loops alone %s s\n",
        name, bench::MedianAndSpread(r.summary.floorSeconds, "%.3f").c_str(), capture.accesses.size(),
        r.settlesPerCommand, static_cast<unsigned long long>(capture.verifyCommands),
        bench::MedianAndSpread(r.summary.settleSeconds, "%.3f").c_str());
    if (!r.runsMatched) {
        std::printf("%-5s   warning: a timed run or replay issued other commands than the captured run\n",
                    name);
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
    if (count.empty() || *end != '\0' || sectors < bench::kCapturedCommand * 256) {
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
