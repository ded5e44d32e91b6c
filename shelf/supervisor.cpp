/*
 * Runs a whole shelf from one loop: Run starts, shows, polls, takes signals and reaps until each
 * slot has ended. Signals arrive through a descriptor, so a single poll covers them, the
 * children's pipes and the display's input. The status in a slot's row is the state the methods
 * steer by: StartWaiting picks the waiting ones, Start makes them running, and Finish, a failed
 * Start or RequestStop ends them. m_nextShow and m_killAt bound how long poll sleeps, and a method
 * asks for a prompt redraw by setting m_nextShow to the present.
 */
#include "shelf/supervisor.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "shelf/child_link.h"
#include "shelf/child_report.h"
#include "shelf/child_verdict.h"
#include "shelf/screen_feed.h"
#include "shelf/screen_progress.h"

namespace shelf {

namespace {

using Clock = std::chrono::steady_clock;

// What a child may say on its standard output and error before the rest is
// dropped: its launcher's messages are a few lines.
constexpr std::size_t kMessageLimit = 16 * 1024;
// Sizes of one read, not limits: ReadAvailable loops until the pipe is empty.
constexpr std::size_t kMessageChunk = 4096;
constexpr std::size_t kFramesPerRead = 8;

// Run blocks exactly this set and reads it from the signalfd. A signal that is not blocked would
// be delivered the usual way instead of through the descriptor.
constexpr int kSupervisedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH};

sigset_t SupervisedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSupervisedSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// A file that cannot be opened gives the same empty text as an empty one, which stands for "no
// report".
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Appends what a non-blocking pipe holds now, keeping at most limit bytes
// (the rest is read and dropped); true once the pipe has ended.
bool ReadAvailable(int fd, std::size_t chunk, std::string& text, std::size_t limit)
{
    std::vector<char> buffer(chunk);
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Zero means that all writers have closed, EAGAIN that the pipe is empty for now.
            // Other errors count as an end, so that the caller closes the pipe.
            return got == 0 || errno != EAGAIN;
        }
        // With a limit of 16384 and 16000 bytes held, a read of 4096 adds 384. Reading goes on
        // past the limit because a child would block on a full pipe.
        const std::size_t room = limit - std::min(limit, text.size());
        text.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
    }
}

// Exit codes below it that are no test outcome come from a child's launcher,
// whose message says why.
constexpr int kFirstHdvxRefusal = 240;

// The first line a child wrote: its launcher's message.
std::string FirstLine(const std::string& messages)
{
    // Without a newline find gives npos and substr takes the whole text.
    const std::string line = messages.substr(0, messages.find('\n'));
    return line.empty() ? line : ": " + line;
}

// The report knows the drive even when its screen went by too fast, and the
// code's check characters.
void TakeReportFacts(const ChildReportFacts& facts, DriveRow& row)
{
    // Model and serial are taken together, so that both come from the same source.
    if (!facts.model.empty()) {
        row.model = facts.model;
        row.serial = facts.serial;
    }
    // Looks at the status, so the verdict must already be in the row.
    if (!facts.code.empty() && row.status != DriveStatus::kStopped) {
        row.code = facts.code;
    }
}

}  // namespace

// One drive's plan, row and child. The child is set whenever the status is kRunning, which the
// signalling and reaping loops rely on when they use it unchecked.
struct Supervisor::Slot {
    ChildPlan plan;
    DriveRow row;
    std::unique_ptr<ChildProcess> child;
    // Feed bytes not yet parsed; after ReadFeed, less than one frame.
    std::string pendingFrame;
    // The last test seen on the screen, kept because a later frame may show none; JudgeChildEnd
    // needs it.
    TestKind lastTest = TestKind::kNone;
    bool killed = false;
    std::string report;
};

Supervisor::Supervisor(std::vector<ChildPlan> plans, SupervisorOptions options, ShelfDisplay& display)
    : m_options(options), m_display(display)
{
    for (ChildPlan& plan : plans) {
        auto slot = std::make_unique<Slot>();
        // Copied before the plan is moved from.
        slot->row.given = plan.given;
        slot->row.name = plan.name;
        slot->plan = std::move(plan);
        m_slots.push_back(std::move(slot));
    }
}

Supervisor::~Supervisor()
{
    if (m_signalFd >= 0) {
        close(m_signalFd);
    }
}

std::vector<DriveResult> Supervisor::Run()
{
    // Blocked before the signalfd exists, so that a signal arriving in between stays pending and
    // is read from it later.
    const sigset_t supervised = SupervisedSignals();
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &supervised, &previousMask);
    m_signalFd = signalfd(-1, &supervised, SFD_NONBLOCK | SFD_CLOEXEC);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousPipe = {};
    // While SIGPIPE is ignored, a write to a closed pipe fails with EPIPE instead of ending the
    // whole run.
    sigaction(SIGPIPE, &ignore, &previousPipe);

    while (!AllEnded()) {
        StartWaiting();
        const Clock::time_point now = Clock::now();
        if (now >= m_nextShow) {
            m_display.Show(Rows(), now, m_stopping);
            m_nextShow = now + m_options.refresh;
        }
        Poll();
        TakeSignals();
        ReapEnded();
        // Reads the clock again, since Poll may have slept past m_killAt.
        if (m_stopping && !m_killed && Clock::now() >= m_killAt) {
            KillRunning();
        }
    }
    // The last end may have come after the loop's last Show.
    m_display.Show(Rows(), Clock::now(), m_stopping);

    // Takes what is still pending before the old mask returns; a SIGINT left over would then be
    // delivered and could end the process before the results are out.
    TakeSignals();
    close(m_signalFd);
    m_signalFd = -1;
    sigaction(SIGPIPE, &previousPipe, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);

    std::vector<DriveResult> results;
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        results.push_back({slot->row, slot->report});
    }
    return results;
}

void Supervisor::StartWaiting()
{
    if (m_stopping) {
        return;
    }
    const auto running = std::count_if(
        m_slots.begin(), m_slots.end(),
        [](const std::unique_ptr<Slot>& slot) { return slot->row.status == DriveStatus::kRunning; });
    // With 4 jobs and 3 children running one place is free. The difference cannot go below zero,
    // because children are started only here, within the free places.
    std::size_t free =
        m_options.jobs == 0 ? m_slots.size() : m_options.jobs - static_cast<std::size_t>(running);
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (free == 0) {
            return;
        }
        if (slot->row.status == DriveStatus::kWaiting) {
            Start(*slot);
            --free;
        }
    }
}

void Supervisor::Start(Slot& slot)
{
    std::string error;
    // Set before the attempt, so that a failed start can use the same time as its end and count as
    // zero elapsed.
    slot.row.started = Clock::now();
    slot.child = ChildProcess::Start(slot.plan.argv, error);
    if (!slot.child) {
        slot.row.status = DriveStatus::kNotTested;
        slot.row.detail = error;
        slot.row.ended = slot.row.started;
        m_display.Ended(slot.row, *slot.row.ended);
        return;
    }
    slot.row.status = DriveStatus::kRunning;
    m_display.Started(slot.row);
}

void Supervisor::Poll()
{
    // The two lists run in parallel: owners[i] says whom fds[i] belongs to. A null slot is the
    // signalfd at index 0 or, after it, the display's input.
    std::vector<pollfd> fds;
    std::vector<std::pair<Slot*, bool>> owners;
    fds.push_back({m_signalFd, POLLIN, 0});
    owners.emplace_back(nullptr, false);
    if (m_display.InputFd() >= 0) {
        fds.push_back({m_display.InputFd(), POLLIN, 0});
        owners.emplace_back(nullptr, true);
    }
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (!slot->child) {
            continue;
        }
        for (const bool feed : {true, false}) {
            const int fd = feed ? slot->child->FeedFd() : slot->child->MessageFd();
            // A closed pipe has a negative descriptor and is left out. One that has ended must be
            // closed, or poll would return at once on each pass.
            if (fd >= 0) {
                fds.push_back({fd, POLLIN, 0});
                owners.emplace_back(slot.get(), feed);
            }
        }
    }
    Clock::duration wait = m_nextShow - Clock::now();
    if (m_stopping && !m_killed) {
        wait = std::min(wait, m_killAt - Clock::now());
    }
    // The cast cuts off fractions, so 1 is added: with 0.4 ms left a timeout of 0 would make the
    // loop spin. An overdue time gives 0, as a negative timeout would wait without end.
    const auto timeout =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count() + 1);
    if (poll(fds.data(), fds.size(), static_cast<int>(timeout)) <= 0) {
        return;
    }
    // Skips the signalfd, which TakeSignals reads after each Poll.
    for (std::size_t i = 1; i < fds.size(); ++i) {
        // Any event leads to a read, not just POLLIN: a hang-up is noticed by reading the end of
        // the pipe.
        if (fds[i].revents == 0) {
            continue;
        }
        auto [slot, feed] = owners[i];
        if (slot == nullptr) {
            m_display.TakeInput();
            m_nextShow = Clock::now();
        } else if (feed) {
            ReadFeed(*slot);
        } else {
            ReadMessages(*slot);
        }
    }
}

void Supervisor::TakeSignals()
{
    signalfd_siginfo info{};
    while (read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        switch (info.ssi_signo) {
        case SIGINT:
        case SIGTERM:
        case SIGHUP:
            // The second stop signal need not be the same one: SIGTERM after SIGINT kills too.
            m_stopping ? KillRunning() : RequestStop();
            break;
        case SIGWINCH:
            m_display.Resize();
            m_nextShow = Clock::now();
            break;
        // SIGCHLD needs no more than to wake poll. Ends that come close together can merge into
        // one signal, so ReapEnded asks each running child.
        default:
            break;
        }
    }
}

void Supervisor::RequestStop()
{
    m_stopping = true;
    m_killAt = Clock::now() + m_options.stopGrace;
    m_nextShow = Clock::now();
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (slot->row.status == DriveStatus::kRunning) {
            slot->child->Signal(kStopSignal);
            // The row stays kRunning until the child is reaped; waiting rows end here at once,
            // with no start time.
            slot->row.stopAsked = true;
        } else if (slot->row.status == DriveStatus::kWaiting) {
            slot->row.status = DriveStatus::kStopped;
            slot->row.detail = "stopped before it started";
            m_display.Ended(slot->row, Clock::now());
        }
    }
}

void Supervisor::KillRunning()
{
    // Ends the wait for m_killAt in both Run and Poll.
    m_killed = true;
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (slot->row.status == DriveStatus::kRunning) {
            slot->child->Signal(SIGKILL);
            slot->killed = true;
        }
    }
}

void Supervisor::ReadFeed(Slot& slot)
{
    // No limit here: frames are told apart by position alone, so one dropped byte would shift all
    // that follow.
    if (ReadAvailable(slot.child->FeedFd(), kFramesPerRead * kFrameBytes, slot.pendingFrame,
                      std::string::npos)) {
        slot.child->CloseFeed();
    }
    if (slot.pendingFrame.size() < kFrameBytes) {
        return;
    }
    // Of the whole frames only the newest is parsed. With two and a half pending, whole covers
    // two, the second is read and the half stays for the next call.
    const std::size_t whole = slot.pendingFrame.size() / kFrameBytes * kFrameBytes;
    const ScreenProgress progress = ReadScreenProgress(
        reinterpret_cast<const uint8_t*>(slot.pendingFrame.data() + whole - kFrameBytes));
    slot.pendingFrame.erase(0, whole);
    slot.row.progress = progress;
    if (progress.test != TestKind::kNone) {
        slot.lastTest = progress.test;
    }
    // A screen without the model leaves the names already known in place.
    if (!progress.model.empty()) {
        slot.row.model = progress.model;
        slot.row.serial = progress.serial;
    }
}

void Supervisor::ReadMessages(Slot& slot)
{
    if (ReadAvailable(slot.child->MessageFd(), kMessageChunk, slot.row.messages, kMessageLimit)) {
        slot.child->CloseMessages();
    }
}

void Supervisor::ReapEnded()
{
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (slot->row.status == DriveStatus::kRunning && slot->child->Reap()) {
            Finish(*slot);
        }
    }
}

// Called once per child, after Reap. The feed is read before the verdict because it may still
// change lastTest.
void Supervisor::Finish(Slot& slot)
{
    // What the child wrote before it ended is still in the pipes.
    if (slot.child->FeedFd() >= 0) {
        ReadFeed(slot);
    }
    if (slot.child->MessageFd() >= 0) {
        ReadMessages(slot);
    }
    // Closes the pipes even if no end was seen, as another process may still hold them open.
    // ReadFeed or ReadMessages may have closed them already, so a second close must be allowed.
    slot.child->CloseFeed();
    slot.child->CloseMessages();
    const ChildEnd& end = slot.child->End();
    const ChildVerdict verdict = JudgeChildEnd(end, slot.lastTest, m_options.comprehensive, slot.killed);
    DriveRow& row = slot.row;
    row.status = verdict.status;
    row.code = verdict.code;
    row.detail = verdict.detail;
    // An exit code of 239 gets the launcher's first line added to its detail, 240 does not.
    if (verdict.status == DriveStatus::kNotTested && end.exited && end.exitCode < kFirstHdvxRefusal) {
        row.detail += FirstLine(row.messages);
    }
    if (end.exited) {
        row.exitCode = end.exitCode;
    }
    row.signal = end.signal;
    row.ended = Clock::now();
    // The child has ended, so it writes no more to its report. The facts come after the verdict
    // because they may replace its code.
    if (!slot.plan.reportPath.empty()) {
        slot.report = ReadWholeFile(slot.plan.reportPath);
        TakeReportFacts(ReadChildReport(slot.report), row);
    }
    m_display.Ended(row, *row.ended);
    m_nextShow = Clock::now();
}

bool Supervisor::AllEnded() const
{
    return std::all_of(m_slots.begin(), m_slots.end(),
                       [](const std::unique_ptr<Slot>& slot) { return IsEnded(slot->row.status); });
}

std::vector<DriveRow> Supervisor::Rows() const
{
    std::vector<DriveRow> rows;
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        rows.push_back(slot->row);
    }
    return rows;
}

// A failure outranks the rest: one failed and one stopped drive give kShelfSomeFailed. An empty
// list counts as all passed.
int ShelfExitStatus(const std::vector<DriveResult>& results)
{
    const auto any = [&results](DriveStatus status) {
        return std::any_of(results.begin(), results.end(),
                           [status](const DriveResult& result) { return result.row.status == status; });
    };
    if (any(DriveStatus::kFailed)) {
        return kShelfSomeFailed;
    }
    const bool allPassed = std::all_of(results.begin(), results.end(), [](const DriveResult& result) {
        return result.row.status == DriveStatus::kPassed;
    });
    return allPassed ? kShelfAllPassed : kShelfSomeNotTested;
}

}  // namespace shelf
