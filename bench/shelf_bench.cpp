// Sixteen simulated 80 GB drives through hdvx-sim --each, automatic "S C",
// beside one such drive alone, in the same run: the wall time of each, the
// largest resident memory of any process of the shelf (every child, and the
// supervisor), and on the last line the ratio of the shelf's time to the
// single drive's. Goals: ratio at most 1.5 with a core per drive, each
// process under 16 MiB.
//
// Beside them, sixteen single-drive runs started at once without a
// supervisor: what this host gives sixteen busy processes. The shelf cannot
// be faster than that, so its line tells the supervisor's own cost apart from
// the host's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDrives = 16;
// The fastest of a few rounds counts, to keep a busy host's noise out.
// Memory is the largest of every process waited for so far (RUSAGE_CHILDREN).
constexpr int kRounds = 5;
constexpr long kMemoryGoalKiB = 16 * 1024;

struct Measure {
    double seconds = 0;
    long maxResidentKiB = 0;
    int status = -1;
};

// Starts the program with its output and messages thrown away.
pid_t StartProgram(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr ||
            std::freopen("/dev/null", "r", stdin) == nullptr) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs `copies` instances of the program at once and measures them and all they waited
// for; the status is the worst of theirs.
Measure RunPrograms(const std::vector<std::string>& words, int copies)
{
    const Clock::time_point start = Clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < copies; ++i) {
        pids.push_back(StartProgram(words));
    }
    Measure measure;
    measure.status = 0;
    for (const pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        measure.status = std::max(measure.status, WIFEXITED(status) ? WEXITSTATUS(status) : 255);
        // A supervisor's own figure; its children's come from RUSAGE_CHILDREN.
        measure.maxResidentKiB = std::max(measure.maxResidentKiB, usage.ru_maxrss);
    }
    measure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    measure.maxResidentKiB = std::max(measure.maxResidentKiB, children.ru_maxrss);
    return measure;
}

// Keeps the faster time, and the larger memory of the two.
void KeepBest(Measure& best, const Measure& measure, bool first)
{
    if (first || measure.seconds < best.seconds) {
        best.seconds = measure.seconds;
        best.status = measure.status;
    }
    best.maxResidentKiB = std::max(best.maxResidentKiB, measure.maxResidentKiB);
}

void Print(const char* what, const Measure& measure)
{
    std::printf("%-28s %8.3f s  exit %3d  largest process %6ld KiB (%s 16 MiB)\n", what, measure.seconds,
                measure.status, measure.maxResidentKiB,
                measure.maxResidentKiB < kMemoryGoalKiB ? "under" : "OVER");
}

}  // namespace

int main()
{
    const std::string program = HDVX_SIM_PROGRAM;
    const std::vector<std::string> single = {program, "--machine", "default", "--", "S", "C"};
    std::vector<std::string> shelf = {program, "--each"};
    for (int i = 0; i < kDrives; ++i) {
        shelf.emplace_back("default");
    }
    shelf.insert(shelf.end(), {"--", "S", "C"});

    std::printf("sixteen simulated 80 GB drives (156,301,488 sectors), automatic S C; %u cores here\n",
                std::thread::hardware_concurrency());
    Measure alone;
    Measure separate;
    Measure together;
    // Side by side: each round runs one alone, sixteen separate runs, then the shelf.
    for (int round = 0; round < kRounds; ++round) {
        KeepBest(alone, RunPrograms(single, 1), round == 0);
        KeepBest(separate, RunPrograms(single, kDrives), round == 0);
        KeepBest(together, RunPrograms(shelf, 1), round == 0);
    }
    Print("one drive alone", alone);
    Print("sixteen separate runs at once", separate);
    Print("sixteen drives with --each", together);
    std::printf(
        "this host: sixteen separate runs take %.2f x one alone; --each takes %.2f x the separate "
        "runs\n",
        separate.seconds / alone.seconds, together.seconds / separate.seconds);
    std::printf("ratio %.2f (goal at most 1.5)\n", together.seconds / alone.seconds);
    return 0;
}
