// The cells of one drawing as bytes for the terminal, written at once. The
// writer knows where the terminal's cursor stands, so that a cell next to
// the last one drawn needs no move and any other the shortest one, and
// leaves the attributes to ncurses' own record of them (vid_puts), so that
// only what changes is sent and ncurses still knows the terminal's state
// when it draws or ends; of a change of colours alone only the colour that
// changes is sent. Cells drawn side by side with one glyph and one
// attribute go out as a run: blanks erased where the terminal erases with
// the current background colour, a glyph of the terminal's line-drawing set
// sent as its one-byte letter where that is shorter, one ASCII character
// repeated where it can. On the Linux console a drawing goes out with the
// glyphs beyond ASCII as bytes of its PC character set where that is
// shorter (pc_charset.h), and the set is always left before the drawing
// ends. The cells of a drawing that stand side by side in one look
// (attributes and colours) go out together, and these pieces in the order
// that costs the least in moves and changes of look: a frame's sides, say,
// down one side and then down the other rather than across every row, and
// the cells of one colour before those of the next rather than colour
// after colour along each row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "consoles/cursor_moves.h"

namespace consoles {

class TerminalWriter {
public:
    // Reads what the terminal can do; after ncurses has set it up.
    // pcCharset: the terminal shows the PC character set (pc_charset.h).
    void Configure(bool pcCharset);
    // The cursor's place and the attributes the terminal shows are
    // unknown: after ncurses drew, or at the start.
    void Forget();
    // One cell of one column: glyph is its bytes, attrs and pair as ncurses
    // takes them; lineDrawing the letter of the terminal's line-drawing
    // character that is the same glyph, or 0; pcCharset the glyph's byte in
    // the PC character set, or 0.
    void PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair,
                 char lineDrawing = 0, char pcCharset = 0);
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
        char pcCharset = 0;
        // glyph is the letter, sent in the line-drawing set.
        bool switchesSet = false;
    };
    // Runs side by side on one row in one look, written one after the other.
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
    static bool LookAlike(const Run& run, uint32_t attrs, short pair);
    std::size_t NextPendingInLook() const;
    std::size_t FirstPendingAtOrAfter(int row, int column) const;
    std::size_t LastPendingAtOrBefore(int row, int column) const;
    void WriteRun(Run& run);
    void StartPcCharsetDrawing();
    void EndStretch();
    void EmitGlyphs(const Run& run);
    void ChooseLineDrawing(Run& run) const;
    void LeaveLineDrawingSet();
    const char* RepeatSequence(const Run& run) const;
    std::size_t RepeatedLength(const Run& run) const;
    bool EraseRun(const Run& run);
    bool RepeatRun(const Run& run);
    void PutLastCell(const Run& cell);
    // True when attributes were sent.
    bool SetAttributes(uint32_t attrs, short pair);
    std::string OneColourChange(uint32_t attrs, short pair) const;
    void MoveTo(int row, int column);
    void PutCapability(const char* capability);
    static std::string Capability(const char* capability);
    void Emit(std::string_view bytes);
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
    bool m_pcCharset = false;
    // A drawing with glyphs of the PC character set is built in stretches,
    // each both ways: with its glyphs as Unicode and from the set. A
    // stretch ends where both ways leave the terminal alike: where
    // attributes sent end the set, before a glyph beyond ASCII that the
    // set lacks, and with the drawing.
    bool m_buildingPcCharset = false;
    std::string m_plainStretch;
    std::string m_pcStretch;
    // m_pcStretch has left the terminal in the PC character set.
    bool m_inPcCharset = false;
    // The attributes last sent, as ncurses took them.
    uint32_t m_lastAttrs = 0;
    short m_lastPair = 0;
    bool m_attributesKnown = false;
    int m_row = -1;
    int m_column = 0;
};

}  // namespace consoles
