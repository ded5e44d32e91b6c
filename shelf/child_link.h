// A child of a shelf run, seen from inside: the internal option that names
// the descriptor of its screen feed, and the stop request. The supervisor asks a child to stop with a
// signal; from then on the child's keyboard offers F10 and ENTER in turn, so HDVX ends the running test
// as a user's F10 and "Yes" would, with its own exit code for an abort, and the launcher still writes
// what it writes at exit.
#pragma once

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "consoles/headless_console.h"

namespace shelf {

inline constexpr const char* kScreenFeedOption = "--screen-feed";
// Sent by the supervisor; blocked in a new child until its launcher takes it.
inline constexpr int kStopSignal = SIGUSR1;

// A command line that owns its words and can be handed on as argc / argv.
class ArgumentList {
public:
    explicit ArgumentList(std::vector<std::string> words);
    int Count() const { return static_cast<int>(m_words.size()); }
    const char* const* Values() const { return m_pointers.data(); }
    const std::vector<std::string>& Words() const { return m_words; }

private:
    std::vector<std::string> m_words;
    std::vector<const char*> m_pointers;
};

struct ChildLinkParse {
    // The command line without the internal option.
    std::vector<std::string> arguments;
    std::optional<int> feedFd;
    // Empty unless the option is malformed.
    std::string error;
};

// Takes "--screen-feed FD" out of a launcher's command line (before "--").
ChildLinkParse TakeChildLink(int argc, const char* const* argv);

// The keys of a child: those of the feed until a stop is requested, then F10
// and ENTER in turn. Whatever HDVX is doing, the next abort poll of a test
// takes F10 and the quit question takes ENTER, its first button being "Yes".
consoles::KeyFeed WithStopKeys(consoles::KeyFeed keys);

// Installs the stop signal's handler and unblocks it.
void AcceptStopRequests();
bool StopRequested();
// For tests: as if the signal had arrived, or had not.
void SetStopRequested(bool requested);

}  // namespace shelf
