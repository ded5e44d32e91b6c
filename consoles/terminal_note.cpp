#define NCURSES_WIDECHAR 1
#include "consoles/terminal_note.h"

#include <curses.h>
#include <term.h>

#include <cstdio>

#include "platform/platform.h"

namespace consoles {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

// A terminfo string capability, or null where the terminal has none.
const char* Capability(const char* name)
{
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool HasStatusLine()
{
    return tigetflag("hs") > 0 && Capability("tsl") != nullptr && Capability("fsl") != nullptr;
}

void DrawBelowScreen(const std::string& note)
{
    if (LINES <= platform::kScreenRows) {
        return;
    }
    wmove(stdscr, platform::kScreenRows, 0);
    wclrtoeol(stdscr);
    waddnstr(stdscr, note.c_str(), COLS);
}

int PutToStdout(int c) { return std::putchar(c); }

// ncurses has no operation for the status line, so it is written past it,
// capabilities and text through the same stream; ncurses has flushed its
// own output at its last refresh, and the status line leaves the cursor
// where it was.
void WriteStatusLine(const std::string& note)
{
    if (!HasStatusLine()) {
        return;
    }
    tputs(tiparm(Capability("tsl"), 0), 1, PutToStdout);
    std::fputs(note.c_str(), stdout);
    tputs(Capability("fsl"), 1, PutToStdout);
    std::fflush(stdout);
}

}  // namespace

std::string PrintableNote(const std::string& note)
{
    std::string printable = note;
    for (char& c : printable) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte > kLastPrintable) {
            c = '?';
        }
    }
    return printable;
}

void DrawTerminalNote(const std::string& note)
{
    if (note.empty()) {
        return;
    }
    const std::string printable = PrintableNote(note);
    DrawBelowScreen(printable);
    WriteStatusLine(printable);
}

void ClearTerminalStatusLine()
{
    if (!HasStatusLine()) {
        return;
    }
    if (const char* clear = Capability("dsl")) {
        tputs(clear, 1, PutToStdout);
        std::fflush(stdout);
    }
}

}  // namespace consoles
