/*
 * Draws the drives' rows with curses and keeps the scroll position. Open takes the terminal, and
 * until then Show and Resize do nothing and InputFd gives -1. TakeInput only moves m_firstRow; the
 * next Show brings it back into range and draws the whole screen anew. Close gives the terminal
 * back and prints the final table, while the globals let an exit hook restore the terminal if
 * Close was not reached.
 */
#include "shelf/terminal_display.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>

#include "shelf/shelf_table.h"

namespace shelf {

namespace {

// Title, column header and status line around the drives' rows.
constexpr int kLinesAroundRows = 3;

// Starts at 1 because curses keeps pair 0 for the default colours; PairOf returns 0 for "no
// colour".
enum ColourPair : short { kPairPass = 1, kPairFail, kPairAttention };

TerminalDisplay* g_openDisplay = nullptr;
SCREEN* g_screen = nullptr;

// Shared by the destructor and the exit hook. Clearing the pointer keeps endwin from running
// twice, and Close clears it too. There is one pointer, so one display may be open at a time.
void CloseAtExit()
{
    if (g_openDisplay != nullptr) {
        endwin();
        g_openDisplay = nullptr;
    }
}

// Must run before newterm, since curses takes its character handling from the locale and the table
// holds UTF-8 glyphs.
void ChooseUtf8Locale()
{
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

short PairOf(DriveStatus status)
{
    switch (status) {
    case DriveStatus::kPassed:
        return kPairPass;
    case DriveStatus::kFailed:
    case DriveStatus::kCrashed:
        return kPairFail;
    case DriveStatus::kNotTested:
    case DriveStatus::kStopped:
        return kPairAttention;
    case DriveStatus::kWaiting:
    case DriveStatus::kRunning:
        break;
    }
    return 0;
}

}  // namespace

TerminalDisplay::TerminalDisplay(std::string title) : m_title(std::move(title)) {}

TerminalDisplay::~TerminalDisplay() { CloseAtExit(); }

bool TerminalDisplay::Open(std::string& error)
{
    ChooseUtf8Locale();
    // Unlike initscr, which ends the program on an unknown terminal, newterm returns null and
    // leaves the error to the caller.
    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) {
        const char* term = std::getenv("TERM");
        error = std::string("the terminal type \"") + (term != nullptr ? term : "") + "\" is unknown";
        return false;
    }
    m_open = true;
    g_openDisplay = this;
    // A static local, so the hook is registered once even if Open runs again.
    static const bool exitHook = std::atexit(CloseAtExit) == 0;
    (void)exitHook;
    // Unlike raw mode, cbreak still lets Ctrl-C raise SIGINT, which the supervisor takes as a
    // stop.
    cbreak();
    noecho();
    // Makes getch return ERR when no key waits; TakeInput's loop ends on that.
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    curs_set(0);
    if (has_colors() && start_color() != ERR) {
        // Allows -1 below, the terminal's own background.
        use_default_colors();
        init_pair(kPairPass, COLOR_GREEN, -1);
        init_pair(kPairFail, COLOR_RED, -1);
        init_pair(kPairAttention, COLOR_YELLOW, -1);
        m_colours = true;
    }
    return true;
}

void TerminalDisplay::Show(const std::vector<DriveRow>& drives, TimePoint now, bool stopping)
{
    if (!m_open) {
        return;
    }
    const TableText table = FormatTable(drives, COLS, now);
    m_visibleRows = std::max(0, LINES - kLinesAroundRows);
    // With 40 drives on 24 lines, 21 rows are visible and the first can be at most 19. The inner
    // max keeps the upper bound from falling below 0 when all rows fit.
    m_firstRow = std::clamp(m_firstRow, 0, std::max(0, static_cast<int>(drives.size()) - m_visibleRows));
    erase();
    attron(A_BOLD);
    mvaddnstr(0, 0, m_title.c_str(), -1);
    attroff(A_BOLD);
    attron(A_REVERSE);
    mvaddstr(1, 0, table.header.c_str());
    attroff(A_REVERSE);
    const int shown = std::min(m_visibleRows, static_cast<int>(drives.size()) - m_firstRow);
    for (int i = 0; i < shown; ++i) {
        const std::size_t index = static_cast<std::size_t>(m_firstRow + i);
        DrawRow(2 + i, drives[index], table.rows[index]);
    }
    // The hidden rows are counted above and below the visible ones together.
    DrawStatusLine(drives, static_cast<int>(drives.size()) - shown, stopping);
    refresh();
}

void TerminalDisplay::DrawRow(int line, const DriveRow& drive, const std::string& text)
{
    const short pair = m_colours ? PairOf(drive.status) : 0;
    if (pair != 0) {
        attron(COLOR_PAIR(pair));
    }
    mvaddstr(line, 0, text.c_str());
    if (pair != 0) {
        attroff(COLOR_PAIR(pair));
    }
}

void TerminalDisplay::DrawStatusLine(const std::vector<DriveRow>& drives, int hidden, bool stopping)
{
    std::string line = StatusSummary(drives);
    if (hidden > 0) {
        line += "; " + std::to_string(hidden) + " more rows (Up/Down, PgUp/PgDn)";
    }
    line += stopping ? "; stopping every drive (Ctrl-C again: at once)" : "; Ctrl-C stops every drive";
    attron(A_REVERSE);
    // Cut at the screen's width, so that a long summary stays on its line.
    mvaddnstr(LINES - 1, 0, line.c_str(), COLS);
    attroff(A_REVERSE);
}

int TerminalDisplay::InputFd() const { return m_open ? STDIN_FILENO : -1; }

void TerminalDisplay::TakeInput()
{
    for (int key = getch(); key != ERR; key = getch()) {
        switch (key) {
        case KEY_UP:
            --m_firstRow;
            break;
        case KEY_DOWN:
            ++m_firstRow;
            break;
        case KEY_PPAGE:
            // Moves at least one row, even when none is visible.
            m_firstRow -= std::max(1, m_visibleRows);
            break;
        case KEY_NPAGE:
            m_firstRow += std::max(1, m_visibleRows);
            break;
        default:
            break;
        }
    }
}

// The supervisor blocks SIGWINCH and reads it from its signalfd, so curses does not see it. The
// size is asked for here, and resizeterm updates LINES and COLS for the next Show.
void TerminalDisplay::Resize()
{
    winsize size{};
    if (m_open && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
}

void TerminalDisplay::Close(const std::vector<DriveRow>& drives, TimePoint now)
{
    // COLS is read while curses is still open; 80 serves when the terminal was never taken.
    const int width = m_open ? COLS : 80;
    if (m_open) {
        endwin();
        m_open = false;
        g_openDisplay = nullptr;
    }
    // Printed after endwin, so that the table lands on the normal screen and stays there.
    PrintFinalTable(drives, now, width);
}

}  // namespace shelf
