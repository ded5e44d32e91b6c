/*
 * Takes the feed descriptor out of the command line and turns a signal into key presses. The
 * handler merely sets a flag; the key feed from WithStopKeys looks at that flag on every call and
 * switches from the real keys to the two stop keys. AcceptStopRequests must run before a signal
 * can have this effect.
 */
#include "shelf/child_link.h"

#include <charconv>
#include <memory>
#include <string_view>
#include <utility>

#include "ui/keys.h"

namespace shelf {

namespace {

// The type a signal handler may write and normal code may read; volatile makes each poll read it
// anew.
volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int /*signal*/) { g_stopRequested = 1; }

std::optional<int> ParseDescriptor(std::string_view text)
{
    int fd = -1;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // The whole word must be a number from 0 up: "3" passes, while "3x", "-1" and an empty word do
    // not.
    if (error != std::errc() || rest != text.data() + text.size() || fd < 0) {
        return std::nullopt;
    }
    return fd;
}

}  // namespace

ArgumentList::ArgumentList(std::vector<std::string> words) : m_words(std::move(words))
{
    // The pointers lead into the strings of m_words, which must not change from here on; the
    // closing null ends the list as in argv.
    for (const std::string& word : m_words) {
        m_pointers.push_back(word.c_str());
    }
    m_pointers.push_back(nullptr);
}

ChildLinkParse TakeChildLink(int argc, const char* const* argv)
{
    ChildLinkParse parse;
    bool hdvxPart = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view word = argv[i];
        // From "--" on, words pass through unchanged, "--" included, even one that equals the
        // option.
        hdvxPart = hdvxPart || word == "--";
        if (hdvxPart || i == 0 || word != kScreenFeedOption) {
            parse.arguments.emplace_back(word);
            continue;
        }
        if (i + 1 == argc || !(parse.feedFd = ParseDescriptor(argv[i + 1]))) {
            parse.error = std::string("option ") + kScreenFeedOption + " needs a file descriptor";
            return parse;
        }
        ++i;
    }
    return parse;
}

consoles::KeyFeed WithStopKeys(consoles::KeyFeed keys)
{
    // Shared by peek and take, and by copies of the feed, so that they agree on which key is next.
    auto nextIsF10 = std::make_shared<bool>(true);
    consoles::KeyFeed stopping = keys;
    stopping.peek = [peek = keys.peek, nextIsF10]() -> std::optional<uint16_t> {
        if (!StopRequested()) {
            return peek();
        }
        // Peeking does not move on: F10 is offered until it is taken, then ENTER, then F10 again.
        return *nextIsF10 ? keys::kWordF10 : keys::kWordEnter;
    };
    stopping.take = [take = keys.take, nextIsF10] {
        if (!StopRequested()) {
            take();
            return;
        }
        *nextIsF10 = !*nextIsF10;
    };
    stopping.await = [await = keys.await] { return StopRequested() || await(); };
    return stopping;
}

void AcceptStopRequests()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kStopSignal, &action, nullptr);
    sigset_t stop;
    // Unblocked only after the handler is in place: a signal already pending arrives at once, and
    // its default action would end the process.
    sigemptyset(&stop);
    sigaddset(&stop, kStopSignal);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
}

bool StopRequested() { return g_stopRequested != 0; }

void SetStopRequested(bool requested) { g_stopRequested = requested ? 1 : 0; }

}  // namespace shelf
