/*
 * Drives a private tmux server through shell commands. The session methods build an argument
 * string, Tmux adds the object's socket and an empty configuration, and RunCommand returns what
 * the command printed, so a failure shows only in the output. Start must come before the methods
 * that address session t.
 */
#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace support {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::string RunCommand(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
            output.append(chunk, got);
        }
        pclose(pipe);
    }
    return output;
}

}  // namespace

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Only the sleeps count towards the limit, not the time done() takes. A limit of 200 ms gives four
// polls and a last check after the final sleep.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += kPollInterval) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return done();
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and reopens them: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TmuxSession::TmuxSession(const std::string& prefix) : m_socket(prefix + "-" + std::to_string(getpid()))
{
}

TmuxSession::~TmuxSession() { Tmux("kill-server 2>/dev/null"); }

std::string TmuxSession::Tmux(const std::string& arguments) const
{
    return RunCommand("tmux -L " + m_socket + " -f /dev/null " + arguments);
}

void TmuxSession::Start(int width, int height, const std::string& script) const
{
    // Quoted twice: the inner quotes keep the script one argument of sh -c, the outer ones keep
    // that whole command one argument of tmux.
    Tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " -s t " +
         ShellQuote("sh -c " + ShellQuote(script)));
}

// The keys are left unquoted so that "F10 Enter" arrives as two keys; a caller sending literal
// text must quote it.
void TmuxSession::SendKeys(const std::string& keys) const { Tmux("send-keys -t t " + keys); }

std::string TmuxSession::Pane() const { return Tmux("capture-pane -p -t t"); }

std::string TmuxSession::PaneWithEscapes() const { return Tmux("capture-pane -e -p -t t"); }

std::string TmuxSession::Display(const std::string& format) const
{
    return Tmux("display -p -t t " + ShellQuote(format));
}

std::string TmuxSession::AwaitPane(const std::string& text) const
{
    std::string pane;
    const bool shown = WaitUntil([&] {
        // Kept outside the lambda so that the capture returned is the very one in which the text
        // was found.
        pane = Pane();
        return pane.find(text) != std::string::npos;
    });
    return shown ? pane : std::string{};
}

}  // namespace support
