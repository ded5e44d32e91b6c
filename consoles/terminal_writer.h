// The cells of one drawing as bytes for the terminal, written at once. The
// writer knows where the terminal's cursor stands, so that a cell next to
// the last one drawn needs no move and any other the shortest one, and
// leaves the attributes to ncurses' own record of them (vid_puts), so that
// only what changes is sent and ncurses still knows the terminal's state
// when it draws or ends. Cells drawn side by side with one glyph and one
// attribute go out as a run: blanks erased where the terminal erases with
// the current background colour, a glyph of the terminal's line-drawing set
// sent as its one-byte letter where that is shorter, one ASCII character
// repeated where it can. The cells of a drawing that stand side by side go
// out together, and these pieces in the order that moves the cursor least:
// a frame's sides, say, down one side and then down the other rather than
// across every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "consoles/cursor_moves.h"

namespace consoles {

class TerminalWriter {
public:
    // Reads what the terminal can do; after ncurses has set it up.
    void Configure();
    // The cursor's place is unknown: after ncurses drew, or at the start.
    void Forget();
    // One cell of one column: glyph is its bytes, attrs and pair as ncurses
    // takes them; lineDrawing the letter of the terminal's line-drawing
    // character that is the same glyph, or 0.
    void PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair,
                 char lineDrawing = 0);
    // Puts the terminal's cursor where the text cursor stands.
    void MoveCursor(int row, int column);
    // Sends what was drawn to standard output.
    void Send();
    // Sends the terminal's normal attributes, the line-drawing set off.
    void SendNormalAttributes();

private:
    struct Run {
        int row = 0;
        int column = 0;
        int count = 0;
        std::string glyph;
        uint32_t attrs = 0;
        short pair = 0;
        char lineDrawing = 0;
        // glyph is the letter, sent in the line-drawing set.
        bool switchesSet = false;
    };
    // Runs side by side on one row, written one after the other.
    struct Segment {
        int row = 0;
        int column = 0;
        std::size_t firstRun = 0;
        std::size_t endRun = 0;
        bool written = false;
    };

    bool Continues(int row, int column, const char* glyph, uint32_t attrs, short pair) const;
    void WriteRuns();
    void FindSegments();
    std::size_t NextSegment(std::size_t firstPending) const;
    std::size_t ReachCost(const Segment& segment) const;
    std::size_t FirstPendingAtOrAfter(int row, int column) const;
    std::size_t LastPendingAtOrBefore(int row, int column) const;
    void WriteRun(Run& run);
    void ChooseLineDrawing(Run& run) const;
    void LeaveLineDrawingSet();
    const char* RepeatSequence(const Run& run) const;
    std::size_t RepeatedLength(const Run& run) const;
    bool EraseRun(const Run& run);
    bool RepeatRun(const Run& run);
    void PutLastCell(const Run& cell);
    void SetAttributes(uint32_t attrs, short pair);
    void MoveTo(int row, int column);
    void PutCapability(const char* capability);
    static int Collect(int byte);

    CursorMoves m_moves;
    // The terminal fills erased cells with the current background colour.
    bool m_erasesInColour = false;
    // The runs of the drawing being built, and the terminal's last cell,
    // which goes alone and last.
    std::vector<Run> m_runs;
    std::vector<Segment> m_segments;
    Run m_lastCell;
    std::string m_frame;
    // Switched into the line-drawing set by the writer itself.
    bool m_inLineDrawingSet = false;
    // The attributes last sent, as ncurses took them.
    uint32_t m_lastAttrs = 0;
    short m_lastPair = 0;
    int m_row = -1;
    int m_column = 0;
};

}  // namespace consoles
