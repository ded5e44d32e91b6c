// The supervisor of a shelf run: starts one child per drive (at most `jobs`
// at once), reads their screen feeds and messages, shows their rows, and
// gathers how each ended. Nothing waits on one child: every pipe is read
// without blocking and every end is taken as it comes, so a hung or crashed
// child never holds the others back. SIGINT, SIGTERM and SIGHUP ask every
// running child to stop (its test ends as an abort would) and start no
// other; a child still running after the grace, or after a second signal,
// is killed. Run() returns when no child is left.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shelf/child_process.h"
#include "shelf/drive_row.h"
#include "shelf/shelf_display.h"

namespace shelf {

struct ChildPlan {
    std::string given;
    std::string name;
    std::vector<std::string> argv;
    // Where the child writes its own report; empty for none.
    std::string reportPath;
};

struct SupervisorOptions {
    // 0: all at once.
    unsigned jobs = 0;
    bool comprehensive = false;
    std::chrono::milliseconds stopGrace{10000};
    std::chrono::milliseconds refresh{250};
};

struct DriveResult {
    DriveRow row;
    // The child's own report as it wrote it; empty when it wrote none.
    std::string report;
};

class Supervisor {
public:
    Supervisor(std::vector<ChildPlan> plans, SupervisorOptions options, ShelfDisplay& display);
    ~Supervisor();
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;

    std::vector<DriveResult> Run();
    bool Stopped() const { return m_stopping; }

private:
    struct Slot;

    void StartWaiting();
    void Start(Slot& slot);
    void Poll();
    void TakeSignals();
    void RequestStop();
    void KillRunning();
    void ReadFeed(Slot& slot);
    void ReadMessages(Slot& slot);
    void ReapEnded();
    void Finish(Slot& slot);
    bool AllEnded() const;
    std::vector<DriveRow> Rows() const;

    std::vector<std::unique_ptr<Slot>> m_slots;
    SupervisorOptions m_options;
    ShelfDisplay& m_display;
    int m_signalFd = -1;
    bool m_stopping = false;
    bool m_killed = false;
    std::chrono::steady_clock::time_point m_killAt{};
    std::chrono::steady_clock::time_point m_nextShow{};
};

// 0 when every drive passed; 1 when any failed; 3 when none failed and any
// could not be tested to its end (not supported, no drive, refused, stopped,
// crashed). Launcher errors (2) are the launcher's.
int ShelfExitStatus(const std::vector<DriveResult>& results);

inline constexpr int kShelfAllPassed = 0;
inline constexpr int kShelfSomeFailed = 1;
inline constexpr int kShelfLauncherError = 2;
inline constexpr int kShelfSomeNotTested = 3;

}  // namespace shelf
