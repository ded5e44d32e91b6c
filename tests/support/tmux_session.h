// A tmux server of the test's own with one session "t": the test starts a
// program in its pane, sends keys and reads the pane back. The server ends
// with the object.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace support {

bool TmuxAvailable();

// Polls until done() holds; false when it does not within the limit.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// The text as one word of a shell command line.
std::string ShellQuote(const std::string& text);

class TmuxSession {
public:
    // The socket is named after the prefix and this process, so test
    // programs running side by side do not meet.
    explicit TmuxSession(const std::string& prefix);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // The arguments are a piece of shell command line; tmux's output.
    std::string Tmux(const std::string& arguments) const;
    // Session "t" with a pane of width x height runs the script under sh.
    void Start(int width, int height, const std::string& script) const;
    void SendKeys(const std::string& keys) const;
    // The pane's text; with escapes, its colours and attributes too.
    std::string Pane() const;
    std::string PaneWithEscapes() const;
    // tmux's format (#{...}) evaluated for the pane.
    std::string Display(const std::string& format) const;
    // The pane once it shows the text; empty when it never does.
    std::string AwaitPane(const std::string& text) const;

private:
    std::string m_socket;
};

}  // namespace support
