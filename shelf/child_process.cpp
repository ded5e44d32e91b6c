/*
 * Starts a child with two pipes, hands their read ends to the supervisor and collects the child's
 * end without waiting. Start makes the pipes, forks, and lets ExecChild arrange descriptors and
 * signals before the program takes over. After that the holder reads both descriptors and calls
 * Reap until it returns true; the destructor closes the pipes but neither stops nor reaps the
 * child.
 */
#include "shelf/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "shelf/child_link.h"

namespace shelf {

namespace {

void CloseIfOpen(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(const std::vector<char*>& argv, int feedWrite, int messageWrite,
                            pid_t supervisor)
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, kStopSignal);
    // A supervisor that died before prctl() took effect would send no death signal; a changed
    // parent reveals that case.
    if (getppid() != supervisor) {
        _exit(127);
    }
    const int nullInput = open("/dev/null", O_RDONLY);
    // Copies made by dup2() do not carry close-on-exec, so they outlive execv() while the original
    // pipe ends close.
    if (nullInput < 0 || dup2(nullInput, STDIN_FILENO) < 0 || dup2(messageWrite, STDOUT_FILENO) < 0 ||
        dup2(messageWrite, STDERR_FILENO) < 0 || dup2(feedWrite, kChildFeedFd) < 0) {
        _exit(127);
    }
    // Drops whatever else was inherited above the feed, such as the read ends of other children's
    // pipes.
    close_range(kChildFeedFd + 1, ~0U, 0);
    // A supervisor that is gone makes the pipes' writes fail, not kill.
    signal(SIGPIPE, SIG_IGN);
    // The mask survives execv(), so a stop sent before the launcher has its handler stays pending
    // instead of killing it.
    sigset_t onlyStop;
    sigemptyset(&onlyStop);
    sigaddset(&onlyStop, kStopSignal);
    sigprocmask(SIG_SETMASK, &onlyStop, nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv() failed; the text goes into the message pipe, and JudgeChildEnd
    // reads 127 as a failed start.
    const char* failure = "the program cannot be started\n";
    (void)!write(STDERR_FILENO, failure, std::strlen(failure));
    _exit(127);
}

}  // namespace

ChildProcess::~ChildProcess()
{
    CloseFeed();
    CloseMessages();
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  std::string& error)
{
    int feed[2] = {-1, -1};
    int messages[2] = {-1, -1};
    if (pipe2(feed, O_CLOEXEC) != 0 || pipe2(messages, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        CloseIfOpen(feed[0]);
        CloseIfOpen(feed[1]);
        return nullptr;
    }
    // Built before the fork, since the child must not allocate memory.
    std::vector<char*> words;
    for (const std::string& word : argv) {
        words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);

    const pid_t supervisor = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        ExecChild(words, feed[1], messages[1], supervisor);
    }
    // The parent must give up its write ends, or reading would not reach the end of the pipe when
    // the child closes its own.
    CloseIfOpen(feed[1]);
    CloseIfOpen(messages[1]);
    if (pid > 0) {
        // Both sides set the group, so that it holds before either goes on.
        setpgid(pid, pid);
    }
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        CloseIfOpen(feed[0]);
        CloseIfOpen(messages[0]);
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->m_pid = pid;
    child->m_feedFd = feed[0];
    child->m_messageFd = messages[0];
    // Affects the read ends alone; the child's writes still block when a pipe is full.
    fcntl(child->m_feedFd, F_SETFL, O_NONBLOCK);
    fcntl(child->m_messageFd, F_SETFL, O_NONBLOCK);
    return child;
}

void ChildProcess::CloseFeed() { CloseIfOpen(m_feedFd); }

void ChildProcess::CloseMessages() { CloseIfOpen(m_messageFd); }

void ChildProcess::Signal(int signal) const
{
    // After reaping, the process number may belong to another process.
    if (!m_reaped) {
        kill(m_pid, signal);
    }
}

bool ChildProcess::Reap()
{
    if (m_reaped) {
        return true;
    }
    int status = 0;
    // Yields 0 while the child runs and -1 on an error; both count as not ended yet.
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
        return false;
    }
    m_reaped = true;
    m_end.exited = WIFEXITED(status);
    m_end.exitCode = m_end.exited ? WEXITSTATUS(status) : 0;
    m_end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

}  // namespace shelf
