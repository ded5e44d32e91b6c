// Decides when code page 437 bytes can go to the terminal as they are, and recognises output that
// ends that mode. TerminalShowsPcCharset combines the terminal's entry, its name and the kind of
// console; ShownInPcCharset then picks the codes. EndsPcCharset scans bytes already sent, so that
// a caller can tell when the set must be entered again.
#define NCURSES_WIDECHAR 1
#include "consoles/pc_charset.h"

#include <curses.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace consoles {

namespace {

constexpr char kShiftOut = '\x0e';
constexpr char kShiftIn = '\x0f';
constexpr char kEscape = '\x1b';
constexpr uint8_t kFirstHighCode = 0x80;
constexpr uint8_t kControlSequenceIntroducer = 0x9B;
constexpr int kPrimaryFont = 10;

bool Present(const char* capability)
{
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// The kernel answers this keyboard question on its virtual consoles only.
bool IsLinuxVirtualConsole(int fd)
{
    char keyboard = 0;
    return ioctl(fd, KDGKBTYPE, &keyboard) == 0 && (keyboard == KB_101 || keyboard == KB_84);
}

bool DeclaredLinuxConsole()
{
    const char* declared = std::getenv("HDVX_LINUX_CONSOLE");
    return declared != nullptr && std::atoi(declared) != 0;
}

bool NamesLinux()
{
    // A prefix is enough, so variants such as "linux-16color" count as well.
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term).starts_with("linux");
}

// Whether the parameters of a select-graphic-rendition (between "ESC [" and
// "m") choose the primary font.
bool ChoosesPrimaryFont(std::string_view parameters)
{
    // A missing parameter counts as 0. In "0;10" the semicolon closes the 0, and the 10 is left
    // for the test after the loop.
    int value = 0;
    for (const char c : parameters) {
        if (c == ';') {
            if (value == kPrimaryFont) {
                return true;
            }
            value = 0;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    return value == kPrimaryFont;
}

}  // namespace

bool TerminalShowsPcCharset()
{
    return Present(enter_pc_charset_mode) && Present(exit_pc_charset_mode) && NamesLinux() &&
           (IsLinuxVirtualConsole(STDOUT_FILENO) || DeclaredLinuxConsole());
}

bool ShownInPcCharset(uint8_t code) { return code >= kFirstHighCode && code != kControlSequenceIntroducer; }

bool EndsPcCharset(std::string_view sent)
{
    for (std::size_t at = 0; at < sent.size(); ++at) {
        if (sent[at] == kShiftIn || sent[at] == kShiftOut) {
            return true;
        }
        if (sent[at] != kEscape || at + 1 >= sent.size() || sent[at + 1] != '[') {
            continue;
        }
        // For "ESC [ 0 ; 1 0 m" first is 2 and end stops at 6, on the 'm', so the parameters are
        // "0;10".
        const std::size_t first = at + 2;
        std::size_t end = first;
        while (end < sent.size() && ((sent[end] >= '0' && sent[end] <= '9') || sent[end] == ';')) {
            ++end;
        }
        if (end < sent.size() && sent[end] == 'm' && ChoosesPrimaryFont(sent.substr(first, end - first))) {
            return true;
        }
        at = end;
    }
    return false;
}

}  // namespace consoles
