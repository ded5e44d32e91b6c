// The cells of one drawing as bytes for the terminal, written at once. The
// writer knows where the terminal's cursor stands, so that a cell next to
// the last one drawn needs no move and any other the shortest one, and
// leaves the attributes to ncurses' own record of them (vid_puts), so that
// only what changes is sent and ncurses still knows the terminal's state
// when it draws or ends. Cells drawn side by side with one glyph and one
// attribute go out as a run: blanks erased where the terminal erases with
// the current background colour, one ASCII character repeated where it
// can.
#pragma once

#include <cstdint>
#include <string>

#include "consoles/cursor_moves.h"

namespace consoles {

class TerminalWriter {
public:
    // Reads what the terminal can do; after ncurses has set it up.
    void Configure();
    // The cursor's place is unknown: after ncurses drew, or at the start.
    void Forget();
    // One cell of one column: glyph is its bytes, attrs and pair as ncurses
    // takes them.
    void PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair);
    // Puts the terminal's cursor where the text cursor stands.
    void MoveCursor(int row, int column);
    // Sends what was drawn to standard output.
    void Send();

private:
    struct Run {
        int row = 0;
        int column = 0;
        int count = 0;
        std::string glyph;
        uint32_t attrs = 0;
        short pair = 0;
    };

    bool Continues(int row, int column, const char* glyph, uint32_t attrs, short pair) const;
    void WriteRun();
    bool EraseRun();
    bool RepeatRun();
    void PutLastCell(int row, int column, const char* glyph, uint32_t attrs, short pair);
    void SetAttributes(uint32_t attrs, short pair);
    void MoveTo(int row, int column);
    void PutCapability(const char* capability);
    static int Collect(int byte);

    CursorMoves m_moves;
    // The terminal fills erased cells with the current background colour.
    bool m_erasesInColour = false;
    Run m_run;
    std::string m_frame;
    int m_row = -1;
    int m_column = 0;
};

}  // namespace consoles
