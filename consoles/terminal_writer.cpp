#define NCURSES_WIDECHAR 1
#include "consoles/terminal_writer.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "consoles/pc_charset.h"

namespace consoles {

namespace {

// ncurses hands bytes to a plain function; it fills the frame being built.
std::string* g_collecting = nullptr;

constexpr unsigned char kFirstNonAscii = 0x80;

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

void TerminalWriter::Configure(bool pcCharset)
{
    m_moves.Configure();
    m_erasesInColour = back_color_erase;
    m_pcCharset = pcCharset && Present(enter_pc_charset_mode) && Present(exit_pc_charset_mode);
}

void TerminalWriter::Forget()
{
    m_row = -1;
    m_attributesKnown = false;
}

std::string TerminalWriter::Capability(const char* capability)
{
    std::string bytes;
    g_collecting = &bytes;
    tputs(capability, 1, Collect);
    g_collecting = nullptr;
    return bytes;
}

void TerminalWriter::PutCapability(const char* capability) { Emit(Capability(capability)); }

// Bytes that go out whichever way the drawing's glyphs are sent. Those
// that end the PC character set end a stretch: both ways then leave the
// terminal as it was.
void TerminalWriter::Emit(std::string_view bytes)
{
    if (!m_buildingPcCharset) {
        m_frame += bytes;
        return;
    }
    m_plainStretch += bytes;
    m_pcStretch += bytes;
    if (m_inPcCharset && EndsPcCharset(bytes)) {
        m_inPcCharset = false;
        EndStretch();
    }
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

bool TerminalWriter::SetAttributes(uint32_t attrs, short pair)
{
    const std::string oneColour = OneColourChange(attrs, pair);
    std::string sent;
    g_collecting = &sent;
    // ncurses keeps the pair among the attributes it last sent: without it
    // here every cell would look like a change.
    vid_puts(static_cast<attr_t>(attrs) | static_cast<attr_t>(COLOR_PAIR(pair)), pair, nullptr, Collect);
    g_collecting = nullptr;
    m_lastAttrs = attrs;
    m_lastPair = pair;
    m_attributesKnown = true;
    // Where one colour does, ncurses has only been told of the change.
    Emit(oneColour.empty() ? sent : oneColour);
    return !sent.empty();
}

// ncurses sends both colours whenever the pair changes; where nothing but
// the foreground or the background changes, that one is enough.
std::string TerminalWriter::OneColourChange(uint32_t attrs, short pair) const
{
    if (!m_attributesKnown || attrs != m_lastAttrs || pair == m_lastPair || pair == 0 || m_lastPair == 0 ||
        !Present(set_a_foreground) || !Present(set_a_background)) {
        return {};
    }
    short foreground = 0;
    short background = 0;
    short lastForeground = 0;
    short lastBackground = 0;
    if (pair_content(pair, &foreground, &background) == ERR ||
        pair_content(m_lastPair, &lastForeground, &lastBackground) == ERR) {
        return {};
    }
    if (foreground != lastForeground && background != lastBackground) {
        return {};
    }
    return Capability(foreground != lastForeground ? tiparm(set_a_foreground, foreground)
                                                   : tiparm(set_a_background, background));
}

bool TerminalWriter::Continues(int row, int column, const char* glyph, uint32_t attrs, short pair) const
{
    if (m_runs.empty()) {
        return false;
    }
    const Run& run = m_runs.back();
    return row == run.row && column == run.column + run.count && attrs == run.attrs &&
           pair == run.pair && run.glyph == glyph;
}

void TerminalWriter::PutCell(int row, int column, const char* glyph, uint32_t attrs, short pair,
                             char lineDrawing, char pcCharset)
{
    const Run cell{row, column, 1, glyph, attrs, pair, lineDrawing, pcCharset};
    // The terminal's last cell, written with automatic margins on, may
    // scroll the screen: it goes alone.
    if (row + 1 >= LINES && column + 1 >= COLS) {
        m_lastCell = cell;
        return;
    }
    if (Continues(row, column, glyph, attrs, pair)) {
        ++m_runs.back().count;
        return;
    }
    m_runs.push_back(cell);
}

void TerminalWriter::PutLastCell(const Run& cell)
{
    MoveTo(cell.row, cell.column);
    SetAttributes(cell.attrs, cell.pair);
    // Automatic margins go off for it where the terminal can say so.
    const bool marginsOff = auto_right_margin && Present(exit_am_mode) && Present(enter_am_mode);
    if (marginsOff) {
        PutCapability(exit_am_mode);
    }
    Emit(cell.glyph);
    if (marginsOff) {
        PutCapability(enter_am_mode);
    }
    m_row = -1;
}

void TerminalWriter::WriteRuns()
{
    std::stable_sort(m_runs.begin(), m_runs.end(), [](const Run& a, const Run& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    FindSegments();
    StartPcCharsetDrawing();
    std::size_t firstPending = 0;
    for (std::size_t left = m_segments.size(); left > 0; --left) {
        while (m_segments[firstPending].written) {
            ++firstPending;
        }
        Segment& segment = m_segments[NextSegment(firstPending)];
        for (std::size_t run = segment.firstRun; run < segment.endRun; ++run) {
            WriteRun(m_runs[run]);
        }
        segment.written = true;
    }
    LeaveLineDrawingSet();
    EndStretch();
    m_buildingPcCharset = false;
    m_runs.clear();
    m_segments.clear();
    if (m_lastCell.count > 0) {
        PutLastCell(m_lastCell);
        m_lastCell.count = 0;
    }
}

void TerminalWriter::FindSegments()
{
    for (std::size_t run = 0; run < m_runs.size(); ++run) {
        const Run& next = m_runs[run];
        if (!m_segments.empty()) {
            Segment& last = m_segments.back();
            const Run& previous = m_runs[last.endRun - 1];
            if (next.row == previous.row && next.column == previous.column + previous.count &&
                LookAlike(next, previous.attrs, previous.pair)) {
                last.endRun = run + 1;
                continue;
            }
        }
        m_segments.push_back({next.row, next.column, run, run + 1});
    }
}

// The cheapest to reach of four: the first segment still to write, the
// next one on the cursor's row, the one below the cursor on the next row,
// and the next one in the look of the last run written. Ties go to the
// first, so that a drawing read row by row is written so.
std::size_t TerminalWriter::NextSegment(std::size_t firstPending) const
{
    const Segment& first = m_segments[firstPending];
    if (m_row < 0 || (first.row == m_row && first.column == m_column)) {
        return firstPending;
    }
    std::size_t best = firstPending;
    std::size_t bestCost = ReachCost(first);
    for (const std::size_t candidate : {FirstPendingAtOrAfter(m_row, m_column),
                                        LastPendingAtOrBefore(m_row + 1, m_column), NextPendingInLook()}) {
        if (candidate >= m_segments.size() || candidate == best) {
            continue;
        }
        const std::size_t cost = ReachCost(m_segments[candidate]);
        if (cost < bestCost) {
            best = candidate;
            bestCost = cost;
        }
    }
    return best;
}

// Whether a run shows in these attributes and colours; the line-drawing
// set is a matter of its glyph.
bool TerminalWriter::LookAlike(const Run& run, uint32_t attrs, short pair)
{
    const auto look = static_cast<uint32_t>(~A_ALTCHARSET);
    return (run.attrs & look) == (attrs & look) && run.pair == pair;
}

// The cursor move to a segment, and about what a change of colours and of
// other attributes costs where its first run has others than the last run
// written.
std::size_t TerminalWriter::ReachCost(const Segment& segment) const
{
    // Two colour sequences, as most terminals take them, and a reset of
    // every attribute before them where one goes off.
    constexpr std::size_t kColourChangeBytes = 10;
    constexpr std::size_t kAttributeChangeBytes = 14;
    const Run& run = m_runs[segment.firstRun];
    const std::size_t colours = run.pair == m_lastPair ? 0 : kColourChangeBytes;
    const std::size_t attributes = LookAlike(run, m_lastAttrs, run.pair) ? 0 : kAttributeChangeBytes;
    return m_moves.Cost(m_row, m_column, segment.row, segment.column) + colours + attributes;
}

// The next segment still to write, from the cursor on in reading order,
// whose first run looks like the last run written.
std::size_t TerminalWriter::NextPendingInLook() const
{
    const auto after = std::lower_bound(m_segments.begin(), m_segments.end(), std::pair(m_row, m_column),
                                        [](const Segment& segment, const std::pair<int, int>& place) {
                                            return std::pair(segment.row, segment.column) < place;
                                        });
    const auto start = static_cast<std::size_t>(after - m_segments.begin());
    for (std::size_t step = 0; step < m_segments.size(); ++step) {
        const std::size_t at = (start + step) % m_segments.size();
        if (!m_segments[at].written && LookAlike(m_runs[m_segments[at].firstRun], m_lastAttrs, m_lastPair)) {
            return at;
        }
    }
    return m_segments.size();
}

std::size_t TerminalWriter::FirstPendingAtOrAfter(int row, int column) const
{
    auto at = std::lower_bound(m_segments.begin(), m_segments.end(), std::pair(row, column),
                               [](const Segment& segment, const std::pair<int, int>& place) {
                                   return std::pair(segment.row, segment.column) < place;
                               });
    for (; at != m_segments.end() && at->row == row; ++at) {
        if (!at->written) {
            return static_cast<std::size_t>(at - m_segments.begin());
        }
    }
    return m_segments.size();
}

std::size_t TerminalWriter::LastPendingAtOrBefore(int row, int column) const
{
    auto at = std::upper_bound(m_segments.begin(), m_segments.end(), std::pair(row, column),
                               [](const std::pair<int, int>& place, const Segment& segment) {
                                   return place < std::pair(segment.row, segment.column);
                               });
    while (at != m_segments.begin()) {
        --at;
        if (at->row != row) {
            break;
        }
        if (!at->written) {
            return static_cast<std::size_t>(at - m_segments.begin());
        }
    }
    return m_segments.size();
}

void TerminalWriter::WriteRun(Run& run)
{
    MoveTo(run.row, run.column);
    ChooseLineDrawing(run);
    if (!run.switchesSet) {
        LeaveLineDrawingSet();
    }
    // Attributes sent may have switched the set off (xterm's sgr does).
    if (SetAttributes(run.attrs, run.pair)) {
        m_inLineDrawingSet = false;
    }
    if (EraseRun(run)) {
        return;
    }
    // Switched in, and out before anything else is written, not through
    // ncurses' attributes: ncurses would send the colours again with each
    // switch, and its record of the terminal's state stays true.
    if (run.switchesSet && !m_inLineDrawingSet) {
        PutCapability(enter_alt_charset_mode);
        m_inLineDrawingSet = true;
    }
    if (!RepeatRun(run)) {
        EmitGlyphs(run);
    }
    // In the last column the terminal holds the cursor at the margin or
    // wraps.
    const int end = run.column + run.count;
    if (end >= COLS) {
        m_row = -1;
    } else {
        m_column = end;
    }
}

// The PC character set is worth trying where the drawing has glyphs of
// it.
void TerminalWriter::StartPcCharsetDrawing()
{
    m_buildingPcCharset = m_pcCharset && std::any_of(m_runs.begin(), m_runs.end(),
                                                     [](const Run& run) { return run.pcCharset != 0; });
}

// The two ways of sending a stretch differ only in its glyphs and the
// switches of the set, and both end with the set off: the shorter goes
// out.
void TerminalWriter::EndStretch()
{
    if (m_inPcCharset) {
        m_pcStretch += Capability(exit_pc_charset_mode);
        m_inPcCharset = false;
    }
    m_frame += m_pcStretch.size() < m_plainStretch.size() ? m_pcStretch : m_plainStretch;
    m_plainStretch.clear();
    m_pcStretch.clear();
}

// A glyph of the PC character set goes into the stretch sent in the set as
// its byte, the set switched on; any other glyph beyond ASCII ends the
// stretch, as UTF-8 is not read in the set.
void TerminalWriter::EmitGlyphs(const Run& run)
{
    std::string glyphs;
    for (int i = 0; i < run.count; ++i) {
        glyphs += run.glyph;
    }
    if (!m_buildingPcCharset) {
        m_frame += glyphs;
        return;
    }
    if (run.pcCharset == 0) {
        if (static_cast<unsigned char>(run.glyph[0]) >= kFirstNonAscii) {
            EndStretch();
        }
        Emit(glyphs);
        return;
    }
    m_plainStretch += glyphs;
    if (!m_inPcCharset) {
        m_pcStretch += Capability(enter_pc_charset_mode);
        m_inPcCharset = true;
    }
    m_pcStretch.append(static_cast<std::size_t>(run.count), run.pcCharset);
}

void TerminalWriter::LeaveLineDrawingSet()
{
    if (m_inLineDrawingSet) {
        PutCapability(exit_alt_charset_mode);
        m_inLineDrawingSet = false;
    }
}

// The line-drawing letter where it and the switches into the set and out
// of it are shorter than the glyph's own bytes.
void TerminalWriter::ChooseLineDrawing(Run& run) const
{
    if (run.lineDrawing == 0 || !Present(enter_alt_charset_mode) || !Present(exit_alt_charset_mode)) {
        return;
    }
    Run drawn = run;
    drawn.glyph = std::string(1, run.lineDrawing);
    drawn.switchesSet = true;
    const std::size_t switches =
        std::strlen(enter_alt_charset_mode) + std::strlen(exit_alt_charset_mode);
    if (switches + RepeatedLength(drawn) < RepeatedLength(run)) {
        run = drawn;
    }
}

// The terminal's sequence that repeats the run's one ASCII character, or
// nothing where it has none or the run is too short to repeat.
const char* TerminalWriter::RepeatSequence(const Run& run) const
{
    const bool ascii = run.glyph.size() == 1 && static_cast<unsigned char>(run.glyph[0]) < 0x80;
    if (run.count < 2 || !ascii || !Present(repeat_char)) {
        return nullptr;
    }
    return tiparm(repeat_char, run.glyph[0], run.count);
}

// The bytes of a run of glyphs, repeated where the terminal can.
std::size_t TerminalWriter::RepeatedLength(const Run& run) const
{
    const std::size_t written = run.glyph.size() * static_cast<std::size_t>(run.count);
    const char* repeated = RepeatSequence(run);
    return repeated == nullptr ? written : std::min(written, std::strlen(repeated));
}

// Blanks erased rather than written; the cursor stays where they start.
bool TerminalWriter::EraseRun(const Run& run)
{
    if (!m_erasesInColour || run.glyph != " ") {
        return false;
    }
    const int end = run.column + run.count;
    std::string erase;
    if (end >= COLS && Present(clr_eol)) {
        erase = clr_eol;
    } else if (Present(erase_chars)) {
        erase = tiparm(erase_chars, run.count);
    } else {
        return false;
    }
    const std::size_t stepOver = end >= COLS ? 0 : m_moves.Cost(run.row, run.column, run.row, end);
    if (erase.size() + stepOver >= static_cast<std::size_t>(run.count)) {
        return false;
    }
    PutCapability(erase.c_str());
    return true;
}

// Terminals that repeat a plain ASCII character do not all repeat one of
// several UTF-8 bytes (tmux repeats none): only the first are repeated, a
// letter of the line-drawing set among them.
bool TerminalWriter::RepeatRun(const Run& run)
{
    const char* repeated = RepeatSequence(run);
    if (repeated == nullptr ||
        std::strlen(repeated) >= run.glyph.size() * static_cast<std::size_t>(run.count)) {
        return false;
    }
    Emit(repeated);
    return true;
}

void TerminalWriter::MoveCursor(int row, int column)
{
    WriteRuns();
    MoveTo(row, column);
}

void TerminalWriter::SendNormalAttributes()
{
    SetAttributes(A_NORMAL, 0);
    Send();
}

void TerminalWriter::Send()
{
    WriteRuns();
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
