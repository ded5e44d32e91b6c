// The cells of one drawing as bytes for the terminal, written at once. The
// writer knows where the terminal's cursor stands, so that a cell next to
// the last one drawn needs no move, and leaves the attributes to ncurses'
// own record of them (vid_puts), so that only what changes is sent and
// ncurses still knows the terminal's state when it draws or ends.
#pragma once

#include <cstdint>
#include <string>

namespace consoles {

class TerminalWriter {
public:
    // The cursor's place is unknown: after ncurses drew, or at the start.
    void Forget() { m_row = -1; }
    // One cell of one column: glyph is its bytes, attrs and pair as ncurses
    // takes them.
    void PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair);
    // Puts the terminal's cursor where the text cursor stands.
    void MoveCursor(int row, int column);
    // Sends what was drawn to standard output.
    void Send();

private:
    void MoveTo(int row, int column);
    void PutCapability(const char* capability);
    static int Collect(int byte);

    std::string m_frame;
    int m_row = -1;
    int m_column = 0;
};

}  // namespace consoles
