// One child of a shelf run as the supervisor holds it: its process, the read
// end of its screen feed and the read end of its standard output and error.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace shelf {

// The descriptor number under which a child finds its screen feed.
inline constexpr int kChildFeedFd = 3;

// How a child ended, as waitpid() told it.
struct ChildEnd {
    bool exited = false;
    int exitCode = 0;
    int signal = 0;
};

class ChildProcess {
public:
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv (argv[0] the program's path) with standard input from
    // /dev/null, standard output and error into one pipe and the screen
    // feed's write end as descriptor kChildFeedFd; in a process group of its
    // own, so that the terminal's Ctrl-C reaches only the supervisor; stopped
    // by the kernel when the supervisor dies; the stop signal blocked until
    // the child's launcher takes it. Null, with the reason, when it cannot.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, std::string& error);

    pid_t Pid() const { return m_pid; }
    // -1 once the pipe reached its end.
    int FeedFd() const { return m_feedFd; }
    int MessageFd() const { return m_messageFd; }
    void CloseFeed();
    void CloseMessages();

    void Signal(int signal) const;
    // True once the child ended; End() then says how.
    bool Reap();
    const ChildEnd& End() const { return m_end; }

private:
    ChildProcess() = default;

    pid_t m_pid = -1;
    int m_feedFd = -1;
    int m_messageFd = -1;
    bool m_reaped = false;
    ChildEnd m_end;
};

}  // namespace shelf
