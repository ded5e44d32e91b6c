#define NCURSES_WIDECHAR 1
#include "consoles/terminal_writer.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace consoles {

namespace {

// ncurses hands bytes to a plain function; it fills the frame being built.
std::string* g_collecting = nullptr;

bool Present(const char* capability)
{
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

}  // namespace

int TerminalWriter::Collect(int byte)
{
    g_collecting->push_back(static_cast<char>(byte));
    return byte;
}

void TerminalWriter::PutCapability(const char* capability)
{
    g_collecting = &m_frame;
    tputs(capability, 1, Collect);
    g_collecting = nullptr;
}

void TerminalWriter::MoveTo(int row, int column)
{
    if (row == m_row && column == m_column) {
        return;
    }
    // On the same row the column alone is shorter to say, where it can be.
    if (row == m_row && Present(column_address)) {
        PutCapability(tiparm(column_address, column));
    } else {
        PutCapability(tiparm(cursor_address, row, column));
    }
    m_row = row;
    m_column = column;
}

void TerminalWriter::PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair)
{
    MoveTo(row, column);
    g_collecting = &m_frame;
    // ncurses keeps the pair among the attributes it last sent: without it
    // here every cell would look like a change.
    vid_puts(static_cast<attr_t>(attrs) | static_cast<attr_t>(COLOR_PAIR(pair)), pair, nullptr, Collect);
    g_collecting = nullptr;
    // The terminal's last cell, written with automatic margins on, may
    // scroll the screen: they go off for it where the terminal can say so.
    const bool lastCell = row + 1 >= LINES && column + 1 >= COLS && auto_right_margin &&
                          Present(exit_am_mode) && Present(enter_am_mode);
    if (lastCell) {
        PutCapability(exit_am_mode);
    }
    m_frame += glyph;
    if (lastCell) {
        PutCapability(enter_am_mode);
    }
    // In the last column the terminal holds the cursor at the margin or wraps.
    if (column + 1 >= COLS) {
        Forget();
    } else {
        m_column = column + 1;
    }
}

void TerminalWriter::MoveCursor(int row, int column)
{
    MoveTo(row, column);
}

void TerminalWriter::Send()
{
    const char* data = m_frame.data();
    std::size_t length = m_frame.size();
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    m_frame.clear();
}

}  // namespace consoles
