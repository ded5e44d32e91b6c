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

void TerminalWriter::Configure()
{
    m_moves.Configure();
    m_erasesInColour = back_color_erase;
}

void TerminalWriter::Forget() { m_row = -1; }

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
    PutCapability(m_moves.Cheapest(m_row, m_column, row, column).c_str());
    m_row = row;
    m_column = column;
}

void TerminalWriter::SetAttributes(uint32_t attrs, short pair)
{
    g_collecting = &m_frame;
    // ncurses keeps the pair among the attributes it last sent: without it
    // here every cell would look like a change.
    vid_puts(static_cast<attr_t>(attrs) | static_cast<attr_t>(COLOR_PAIR(pair)), pair, nullptr, Collect);
    g_collecting = nullptr;
}

bool TerminalWriter::Continues(int row, int column, const char* glyph, uint32_t attrs, short pair) const
{
    return m_run.count > 0 && row == m_run.row && column == m_run.column + m_run.count &&
           attrs == m_run.attrs && pair == m_run.pair && m_run.glyph == glyph;
}

void TerminalWriter::PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair)
{
    // The terminal's last cell, written with automatic margins on, may
    // scroll the screen: it goes alone.
    if (row + 1 >= LINES && column + 1 >= COLS) {
        WriteRun();
        PutLastCell(row, column, glyph, attrs, pair);
        return;
    }
    if (Continues(row, column, glyph, attrs, pair)) {
        ++m_run.count;
        return;
    }
    WriteRun();
    m_run.row = row;
    m_run.column = column;
    m_run.count = 1;
    m_run.glyph = glyph;
    m_run.attrs = attrs;
    m_run.pair = pair;
}

void TerminalWriter::PutLastCell(int row, int column, const char* glyph, uint32_t attrs, short pair)
{
    MoveTo(row, column);
    SetAttributes(attrs, pair);
    // Automatic margins go off for it where the terminal can say so.
    const bool marginsOff = auto_right_margin && Present(exit_am_mode) && Present(enter_am_mode);
    if (marginsOff) {
        PutCapability(exit_am_mode);
    }
    m_frame += glyph;
    if (marginsOff) {
        PutCapability(enter_am_mode);
    }
    Forget();
}

void TerminalWriter::WriteRun()
{
    if (m_run.count == 0) {
        return;
    }
    MoveTo(m_run.row, m_run.column);
    SetAttributes(m_run.attrs, m_run.pair);
    if (!EraseRun()) {
        if (!RepeatRun()) {
            for (int i = 0; i < m_run.count; ++i) {
                m_frame += m_run.glyph;
            }
        }
        // In the last column the terminal holds the cursor at the margin or
        // wraps.
        const int end = m_run.column + m_run.count;
        if (end >= COLS) {
            Forget();
        } else {
            m_column = end;
        }
    }
    m_run.count = 0;
}

// Blanks erased rather than written; the cursor stays where they start.
bool TerminalWriter::EraseRun()
{
    if (!m_erasesInColour || m_run.glyph != " ") {
        return false;
    }
    const int end = m_run.column + m_run.count;
    std::string erase;
    if (end >= COLS && Present(clr_eol)) {
        erase = clr_eol;
    } else if (Present(erase_chars)) {
        erase = tiparm(erase_chars, m_run.count);
    } else {
        return false;
    }
    const std::size_t stepOver = end >= COLS ? 0 : m_moves.Cost(m_run.row, m_run.column, m_run.row, end);
    if (erase.size() + stepOver >= static_cast<std::size_t>(m_run.count)) {
        return false;
    }
    PutCapability(erase.c_str());
    return true;
}

// Terminals that repeat a plain ASCII character do not all repeat one of
// several UTF-8 bytes (tmux repeats none) or one of the line-drawing set:
// only the first are repeated.
bool TerminalWriter::RepeatRun()
{
    const bool lineDrawing = (static_cast<attr_t>(m_run.attrs) & A_ALTCHARSET) != 0;
    const bool ascii = m_run.glyph.size() == 1 && static_cast<unsigned char>(m_run.glyph[0]) < 0x80;
    if (m_run.count < 2 || lineDrawing || !ascii || !Present(repeat_char)) {
        return false;
    }
    const std::string text = tiparm(repeat_char, m_run.glyph[0], m_run.count);
    if (text.size() >= static_cast<std::size_t>(m_run.count)) {
        return false;
    }
    m_frame += text;
    return true;
}

void TerminalWriter::MoveCursor(int row, int column)
{
    WriteRun();
    MoveTo(row, column);
}

void TerminalWriter::Send()
{
    WriteRun();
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
