// Shows the program's text buffer on a real terminal through ncurses and turns its input into BIOS
// key words. The program fills m_cells; DrawChanges compares them with m_shown and draws the
// difference, called either from the program's own thread, when it polls, reads or delays, or from
// a painter thread when nothing was drawn for a while. The mutex m_terminal keeps the two from
// using ncurses at once. Open takes the terminal and Close gives it back; the globals hold what
// the signal and exit handlers need to do so, as no object can be passed to them.
#define NCURSES_WIDECHAR 1
#include "consoles/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <pthread.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "consoles/bios_key_words.h"
#include "consoles/cp437.h"
#include "consoles/cp437_narrow.h"
#include "consoles/pc_charset.h"
#include "consoles/terminal_note.h"
#include "consoles/utf8_line_drawing.h"

namespace consoles {

namespace {

constexpr int kColumns = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBaseColourMask = 0x07;
constexpr uint8_t kForegroundMask = 0x0F;
constexpr int kFullColours = 16;
constexpr int kBaseColours = 8;
// Pair 0 belongs to the terminal's own colours, so the 8 x 16 combinations take numbers 1 to 128
// and 129 pairs must exist.
constexpr int kFullColourPairs = 1 + kBaseColours * kFullColours;
// With 64 pairs there is no room for that offset: pair 0 falls where black on black would be, and
// DrawCell has to avoid it.
constexpr int kBaseColourPairs = kBaseColours * kBaseColours;
constexpr wint_t kQuitKey = 27;
constexpr int kPcBlack = 0;
constexpr int kPcBlue = 1;
constexpr int kPcLightGrey = 7;

// Indexed by PC colour. The PC has blue in bit 0 and red in bit 2, ncurses the reverse: PC colour
// 1 is blue, ncurses colour 1 is red.
constexpr short kCursesColour[kBaseColours] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = std::size(kRestoreSignals);

// What a signal handler needs to give the terminal back without the help of
// ncurses: the terminal's own reset strings and the saved modes.
char g_restoreSequence[512];
std::size_t g_restoreLength = 0;
termios g_savedInputModes{};
termios g_savedOutputModes{};
// The signal handler clears this as well, which tells DrawChanges to write nothing more to a
// terminal already given back.
volatile sig_atomic_t g_terminalTaken = 0;
// Set while the held text grows: a signal in that moment could find the string's buffer half
// changed or just moved, so the handler then leaves the text out.
volatile sig_atomic_t g_appendingStdout = 0;
const std::string* g_heldStdout = nullptr;
TerminalConsole* g_active = nullptr;
SCREEN* g_screen = nullptr;
struct sigaction g_previousActions[kSignalCount];
bool g_exitHookInstalled = false;

void WriteAll(int fd, const char* data, std::size_t length)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Any error
    // but an interruption ends it, as a signal handler has nobody to report to.
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Keeps to calls that POSIX allows in a signal handler: write, tcsetattr, sigaction and raise.
// That is why the reset strings are collected beforehand and ncurses is not called.
void RestoreFromSignal(int signalNumber)
{
    if (g_terminalTaken) {
        // Cleared before the work starts, so a second signal during the restore does not begin it
        // again.
        g_terminalTaken = 0;
        WriteAll(STDOUT_FILENO, g_restoreSequence, g_restoreLength);
        tcsetattr(STDOUT_FILENO, TCSANOW, &g_savedOutputModes);
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedInputModes);
        // The held text comes last, when the reset strings are out and the saved modes are back,
        // so that it lands on the ordinary screen.
        if (!g_appendingStdout && g_heldStdout != nullptr) {
            WriteAll(STDOUT_FILENO, g_heldStdout->data(), g_heldStdout->size());
        }
    }
    // The handler was reset on entry. A handler installed before this one
    // (one that releases what the launcher holds) runs next; otherwise the
    // signal takes its usual course.
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        const struct sigaction& previous = g_previousActions[i];
        // With SA_SIGINFO the handler is in sa_sigaction, and sa_handler says nothing about it.
        const bool handled = (previous.sa_flags & SA_SIGINFO) != 0 ||
                             (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN);
        if (kRestoreSignals[i] == signalNumber && handled) {
            sigaction(signalNumber, &previous, nullptr);
        }
    }
    // SA_NODEFER leaves the signal unblocked, so this acts at once: through the earlier handler if
    // one was put back above, or else with the default action that SA_RESETHAND set on entry.
    raise(signalNumber);
}

void AppendCapability(const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return;
    }
    const std::size_t length = std::strlen(value);
    // A string that does not fit is left out whole, since a piece of an escape sequence would
    // garble what follows it.
    if (g_restoreLength + length < sizeof g_restoreSequence) {
        std::memcpy(g_restoreSequence + g_restoreLength, value, length);
        g_restoreLength += length;
    }
}

void PrepareSignalRestore(bool pcCharset)
{
    g_restoreLength = 0;
    if (pcCharset) {
        AppendCapability("rmpch");
    }
    // These reset attributes and colours, show the cursor, end keypad mode and leave the alternate
    // screen. Capabilities the terminal lacks are skipped.
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
        AppendCapability(name);
    }
    struct sigaction action {};
    action.sa_handler = RestoreFromSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kRestoreSignals[i], &action, &g_previousActions[i]);
    }
}

void ReleaseSignals()
{
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kRestoreSignals[i], &g_previousActions[i], nullptr);
    }
}

void CloseAtExit()
{
    // Close sets this to null, so after an ordinary end nothing is left to do here.
    if (g_active != nullptr) {
        g_active->Close();
    }
}

static_assert(sizeof(chtype) <= sizeof(uint32_t), "the narrow glyph table holds chtype values");

constexpr const char* kNarrowNote =
    "HDVX: no UTF-8 locale is installed (C.UTF-8): the screen showed frames, shades, blocks and arrows "
    "with the terminal's line-drawing characters and other code page 437 glyphs as ASCII stand-ins\n";

bool IsUtf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Wide characters need a UTF-8 locale; the user's own comes first. False
// when none is installed: a static program on a bare live system.
bool ChooseUtf8Locale()
{
    std::setlocale(LC_CTYPE, "");
    // The codeset is what counts: setlocale can succeed with a locale, such as plain "C", that is
    // not UTF-8.
    if (IsUtf8Locale()) {
        return true;
    }
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && IsUtf8Locale();
}

// The letters of the line-drawing characters the terminal has: every
// other character of its acsc capability.
std::string LineDrawingLetters()
{
    const char* acsc = tigetstr("acsc");
    std::string letters;
    if (acsc == nullptr || acsc == reinterpret_cast<const char*>(-1)) {
        return letters;
    }
    // The string is made of pairs, a VT100 letter and the byte the terminal wants for it. Testing
    // both characters keeps a string of odd length from being read past its end.
    for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
        letters += p[0];
    }
    return letters;
}

int64_t MonotonicMs()
{
    // The monotonic clock, because setting the wall clock back would hold up painting and key
    // polls for as long as the jump.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool TooSmall() { return LINES < kRows || COLS < kColumns; }

// Signals sent to the process go to HDVX's own thread, whose waits expect
// them and whose handler gives the terminal back; a fault of the painter's
// own still ends the process.
void BlockSentSignals()
{
    sigset_t sent;
    sigemptyset(&sent);
    for (int signalNumber : kRestoreSignals) {
        sigaddset(&sent, signalNumber);
    }
    sigaddset(&sent, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &sent, nullptr);
}

void ShowSizeMessage()
{
    werase(stdscr);
    mvwprintw(stdscr, 0, 0, "HDVX needs a terminal of at least %d x %d; this one is %d x %d.", kColumns,
              kRows, COLS, LINES);
    mvwprintw(stdscr, 1, 0, "Enlarge the window to go on (ESC quits).");
    wrefresh(stdscr);
}

}  // namespace

TerminalConsole::~TerminalConsole() { Close(); }

bool TerminalConsole::Open()
{
    if (m_open) {
        return true;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        m_failure = "standard input or output is not a terminal";
        return false;
    }
    m_narrow = !ChooseUtf8Locale();
    // Saved before ncurses changes the modes; the signal handler puts exactly these back.
    tcgetattr(STDIN_FILENO, &g_savedInputModes);
    tcgetattr(STDOUT_FILENO, &g_savedOutputModes);
    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) {
        const char* term = std::getenv("TERM");
        m_failure =
            std::string("the terminal type \"") + (term != nullptr ? term : "") + "\" is unknown";
        return false;
    }
    m_open = true;
    g_active = this;
    g_heldStdout = &m_heldStdout;
    m_pcCharset = !m_narrow && TerminalShowsPcCharset();
    PrepareSignalRestore(m_pcCharset);
    // Set once the reset strings and saved modes are ready, as the handler uses both when it sees
    // this flag.
    g_terminalTaken = 1;
    if (!g_exitHookInstalled) {
        // One registration serves the whole process, however many times a console is opened.
        g_exitHookInstalled = std::atexit(CloseAtExit) == 0;
    }
    if (m_narrow) {
        ChooseNarrowGlyphs();
    } else {
        ChooseLineDrawingLetters();
    }
    // How long ncurses waits after an ESC byte to tell the key itself from the start of a function
    // key's sequence.
    set_escdelay(kEscDelayMs);
    cbreak();
    noecho();
    // Return now arrives as a carriage return, and the driver no longer adds one to each line feed
    // it puts out, a mode that CursorMoves::Configure looks at.
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    m_writer.Configure(m_pcCharset);
    if (!CheckColours() || !AwaitSize()) {
        Close();
        return false;
    }
    for (std::size_t i = 0; i < platform::kTextBufferBytes; i += 2) {
        m_cells[i] = ' ';
        m_cells[i + 1] = 0x07;
    }
    // Needs m_cells filled, because it derives m_shown from them; it also settles m_tooSmall for
    // the first time.
    HandleResize();
    // The terminal was just cleared: the program's first screen, drawn
    // within a paint interval, needs no blank one before it.
    m_lastDrawMs = MonotonicMs();
    // Comes last: from here on a second thread draws, and ncurses can be used only under
    // m_terminal.
    StartPainter();
    return true;
}

void TerminalConsole::ChooseNarrowGlyphs()
{
    const std::string letters = LineDrawingLetters();
    for (int code = 0; code < 256; ++code) {
        const NarrowGlyph glyph = Cp437ToNarrow(static_cast<uint8_t>(code));
        const bool shown =
            glyph.lineDrawing != 0 && letters.find(glyph.lineDrawing) != std::string::npos;
        // NCURSES_ACS reads a table that newterm fills, so this cannot run earlier. Code 0xC9
        // becomes the 'l' corner when the terminal lists that letter, and '+' otherwise.
        m_narrowGlyphs[code] =
            shown ? NCURSES_ACS(glyph.lineDrawing) : static_cast<chtype>(glyph.standIn);
    }
}

void TerminalConsole::ChooseLineDrawingLetters()
{
    m_lineDrawingLetters.fill(0);
    if (!TerminalDrawsLineDrawingInUtf8()) {
        return;
    }
    const std::string letters = LineDrawingLetters();
    for (int code = 0; code < 256; ++code) {
        const char letter = Cp437LineDrawingLetter(static_cast<uint8_t>(code));
        if (letter != 0 && letters.find(letter) != std::string::npos) {
            m_lineDrawingLetters[code] = letter;
        }
    }
}

bool TerminalConsole::CheckColours()
{
    if (!has_colors() || start_color() == ERR || COLORS < kBaseColours ||
        COLOR_PAIRS < kBaseColourPairs) {
        const char* term = std::getenv("TERM");
        m_failure = std::string("HDVX needs a colour terminal; \"") + (term != nullptr ? term : "") +
                    "\" shows no colours";
        return false;
    }
    m_fullColour = COLORS >= kFullColours && COLOR_PAIRS >= kFullColourPairs;
    for (int background = 0; background < kBaseColours; ++background) {
        if (m_fullColour) {
            for (int foreground = 0; foreground < kFullColours; ++foreground) {
                // Colours 8 to 15 are the bright ones: PC foreground 9, bright blue, becomes
                // COLOR_BLUE + 8 = 12.
                const short fg = static_cast<short>(kCursesColour[foreground & kBaseColourMask] +
                                                    (foreground & kBrightBit));
                // DrawCell computes the same number, and the two must agree: background 1 with
                // foreground 15 is pair 1 + 16 + 15 = 32.
                init_pair(static_cast<short>(1 + background * kFullColours + foreground), fg,
                          kCursesColour[background]);
            }
        } else {
            for (int foreground = 0; foreground < kBaseColours; ++foreground) {
                const int pair = background * kBaseColours + foreground;
                // init_pair cannot define pair 0.
                if (pair != 0) {
                    init_pair(static_cast<short>(pair), kCursesColour[foreground],
                              kCursesColour[background]);
                }
            }
        }
    }
    return true;
}

bool TerminalConsole::AwaitSize()
{
    // Waits without limit. Enlarging the window arrives as KEY_RESIZE, which ends the wait with
    // LINES and COLS already updated; keys other than ESC only repeat the message.
    wtimeout(stdscr, -1);
    while (TooSmall()) {
        ShowSizeMessage();
        wint_t key = 0;
        const int kind = wget_wch(stdscr, &key);
        if (kind == OK && key == kQuitKey) {
            m_failure = "the terminal is smaller than 80 x 25";
            return false;
        }
    }
    return true;
}

void TerminalConsole::Close()
{
    if (!m_open) {
        return;
    }
    // The painter has to be gone before endwin and delscreen take away what it draws with. This
    // runs without m_terminal held, because the painter needs that lock to finish.
    StopPainter();
    // The program's last drawing (the screen it clears before its closing
    // message) reaches the terminal too: one without an alternate screen,
    // such as the Linux console, keeps it.
    Refresh();
    m_writer.SendNormalAttributes();
    // Not earlier: Refresh draws nothing once this is false.
    m_open = false;
    if (!m_note.empty()) {
        ClearTerminalStatusLine();
    }
    // ncurses leaves the cursor from where it believes it stands: tell it.
    mvcur(-1, -1, LINES - 1, 0);
    endwin();
    // Cleared after endwin, so a signal up to this point still restores the terminal.
    g_terminalTaken = 0;
    ReleaseSignals();
    delscreen(g_screen);
    g_screen = nullptr;
    g_active = nullptr;
    g_heldStdout = nullptr;
    // Written only now that ncurses has left its screen, where the text would have been
    // overwritten or lost.
    std::fputs(m_heldStdout.c_str(), stdout);
    std::fflush(stdout);
    m_heldStdout.clear();
    if (m_narrow) {
        std::fputs(kNarrowNote, stderr);
    }
}

void TerminalConsole::SetNote(std::string note)
{
    const std::lock_guard<std::mutex> lock(m_terminal);
    m_note = std::move(note);
    // With the console closed or the window too small the note is only stored, and HandleResize
    // draws it later.
    if (m_open && !m_tooSmall) {
        DrawTerminalNote(m_note);
        wrefresh(stdscr);
        // ncurses moved the cursor and set attributes of its own.
        m_writer.Forget();
    }
}

void TerminalConsole::SetCursorPosition(int column, int row)
{
    m_cursorColumn = column;
    m_cursorRow = row;
}

void TerminalConsole::HandleResize()
{
    m_tooSmall = TooSmall();
    // ncurses clears the whole terminal now; the cells are drawn afresh.
    werase(stdscr);
    if (!m_tooSmall) {
        DrawTerminalNote(m_note);
    }
    clearok(curscr, TRUE);
    wrefresh(stdscr);
    m_writer.Forget();
    // Matches no shape in use, so the next ShowCursor sends the cursor's visibility again.
    m_shownShape = -1;
    // Mark every cell as changed: the next refresh draws them all.
    for (std::size_t i = 0; i < platform::kTextBufferBytes; ++i) {
        // A byte never equals its complement: a space, 0x20, is recorded as 0xDF.
        m_shown[i] = static_cast<uint8_t>(~m_cells[i]);
    }
}

void TerminalConsole::DrawCell(int column, int row, CellBytes cell)
{
    const uint8_t code = cell.code;
    const uint8_t attribute = cell.attribute;
    const int foreground = attribute & kForegroundMask;
    // Three bits, as the top one is blink. Attribute 0x9E blinks with background 1 and foreground
    // 14: pair 1 + 16 + 14 = 31 in full colour, or bold in pair 8 + 6 = 14 with eight colours.
    const int background = (attribute >> 4) & kBaseColourMask;
    attr_t attrs = (attribute & kBlinkBit) ? A_BLINK : A_NORMAL;
    bool blank = false;
    short pair = 0;
    if (m_fullColour) {
        pair = static_cast<short>(1 + background * kFullColours + foreground);
    } else {
        int base = foreground & kBaseColourMask;
        const bool bright = (foreground & kBrightBit) != 0;
        if (bright) {
            attrs |= A_BOLD;
        }
        // Bright is only bold here, so the base colours can coincide. On black, attribute 0x00
        // becomes a blank in pair 1, where just the background shows, and 0x08 becomes light grey
        // in pair 7.
        if (base == background) {
            if (!bright) {
                // The same colour on itself shows nothing but the background.
                blank = true;
            }
            if (background == kPcBlack) {
                // Pair 0 is the terminal's own colours: dark grey on black
                // shows as light grey instead.
                base = bright ? kPcLightGrey : kPcBlue;
                // Left bold, the light grey standing for dark grey would show as white on many
                // terminals.
                attrs &= ~A_BOLD;
            }
        }
        pair = static_cast<short>(background * kBaseColours + base);
    }
    if (m_narrow) {
        const chtype glyph =
            blank ? static_cast<chtype>(' ') : static_cast<chtype>(m_narrowGlyphs[code]);
        // The chtype carries both the character and the flag for the line-drawing set; PutCell
        // takes them apart, as text and attributes.
        const char text[2] = {static_cast<char>(glyph & A_CHARTEXT), '\0'};
        m_writer.PutCell(row, column, text, attrs | (glyph & A_ALTCHARSET), pair);
        return;
    }
    if (blank) {
        m_writer.PutCell(row, column, " ", attrs, pair);
        return;
    }
    const char pcCharset = m_pcCharset && ShownInPcCharset(code) ? static_cast<char>(code) : '\0';
    m_writer.PutCell(row, column, Cp437ToUtf8(code), attrs, pair, m_lineDrawingLetters[code], pcCharset);
}

void TerminalConsole::ShowCursor()
{
    const int shape = m_cursorShape;
    // Sent on a change only, to spare the terminal the same sequence with every drawing.
    if (shape != m_shownShape) {
        curs_set(shape == 0 ? 0 : 1);
        m_shownShape = shape;
    }
    // A hidden cursor stays after the last cell drawn, where the next one
    // of a progress bar is most likely drawn.
    if (shape != 0) {
        // The program can set a position off the screen, and can change it while the painter
        // draws, so each value is loaded once and clamped.
        const int row = std::clamp(m_cursorRow.load(), 0, kRows - 1);
        const int column = std::clamp(m_cursorColumn.load(), 0, kColumns - 1);
        m_writer.MoveCursor(row, column);
    }
}

void TerminalConsole::Refresh()
{
    const std::lock_guard<std::mutex> lock(m_terminal);
    DrawChanges();
}

void TerminalConsole::DrawChanges()
{
    // Recorded even when nothing is drawn below; otherwise Paint would find its interval already
    // over and loop without sleeping.
    m_lastDrawMs = MonotonicMs();
    // A signal handler that gave the terminal back leaves it alone.
    if (!m_open || !g_terminalTaken) {
        return;
    }
    if (m_tooSmall) {
        ShowSizeMessage();
        return;
    }
    DrawChangedCells(m_cells, m_shown, kRows, kColumns,
                     [this](int column, int row, CellBytes cell) { DrawCell(column, row, cell); });
    ShowCursor();
    m_writer.Send();
}

void TerminalConsole::StartPainter()
{
    // Reset here because a console closed earlier left it true, and a new painter would stop at
    // once.
    m_stopPainting = false;
    m_painter = std::thread([this] { Paint(); });
}

void TerminalConsole::StopPainter()
{
    // There is no thread when Open gave up before starting one.
    if (!m_painter.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_terminal);
        // Changed under the lock, so the painter cannot test the flag, miss the wake-up and then
        // sleep.
        m_stopPainting = true;
    }
    m_painterWake.notify_one();
    m_painter.join();
}

// Draws only when nobody has for a paint interval: while HDVX polls keys
// its own thread keeps the screen current.
void TerminalConsole::Paint()
{
    BlockSentSignals();
    std::unique_lock<std::mutex> lock(m_terminal);
    while (!m_stopPainting) {
        // Worked out anew on each pass: a drawing by the program's thread during the sleep moves
        // the deadline on.
        const int64_t waitMs = m_lastDrawMs + kPaintIntervalMs - MonotonicMs();
        if (waitMs > 0) {
            // The wait gives up m_terminal while it sleeps, which lets the program's thread draw
            // and read keys.
            m_painterWake.wait_for(lock, std::chrono::milliseconds(waitMs),
                                   [this] { return m_stopPainting; });
        } else {
            DrawChanges();
        }
    }
}

void TerminalConsole::TakeInput(int timeoutMs)
{
    // Held even through a wait without limit, so the painter cannot draw meanwhile; ReadKey
    // therefore refreshes the screen first.
    const std::lock_guard<std::mutex> lock(m_terminal);
    wtimeout(stdscr, timeoutMs);
    for (;;) {
        wint_t key = 0;
        const int kind = wget_wch(stdscr, &key);
        if (kind == ERR) {
            return;
        }
        // The timeout stays as it was, so a blocking read goes on waiting after a resize.
        if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
            HandleResize();
            DrawChanges();
            continue;
        }
        const std::optional<uint16_t> word = BiosKeyWord(static_cast<int>(key), kind == KEY_CODE_YES);
        if (word) {
            m_keys.push_back(*word);
            // After the first key only what has already arrived is collected, so a blocking call
            // returns instead of waiting for a second key. A key without a BIOS word does not end
            // the wait.
            wtimeout(stdscr, 0);
        }
    }
}

bool TerminalConsole::PeekKey(uint16_t& keyWord)
{
    if (m_keys.empty() && m_open) {
        const int64_t now = MonotonicMs();
        // Polls within the same interval are answered from m_keys alone, which keeps a tight
        // polling loop from spending its time in ncurses.
        if (now - m_lastKeyPoll >= kPaintIntervalMs) {
            m_lastKeyPoll = now;
            Refresh();
            TakeInput(0);
        }
    }
    if (m_keys.empty()) {
        return false;
    }
    // The key stays at the front of the queue until ReadKey takes it.
    keyWord = m_keys.front();
    return true;
}

uint16_t TerminalConsole::ReadKey()
{
    Refresh();
    while (m_keys.empty() && m_open) {
        TakeInput(-1);
        // TakeInput comes back without a key when the wait is broken off, as by a signal. If the
        // console is closed by then, the loop ends and the result is 0.
        if (m_keys.empty() && m_waitCheck) {
            m_waitCheck();
        }
    }
    if (m_keys.empty()) {
        return 0;
    }
    const uint16_t keyWord = m_keys.front();
    m_keys.pop_front();
    return keyWord;
}

void TerminalConsole::DelayMs(uint32_t milliseconds)
{
    Refresh();
    // Split because nanosleep wants less than a second in the second field: 1500 ms is 1 s and
    // 500000000 ns.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time still to sleep, so the loop resumes the delay
    // rather than starting it over.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void TerminalConsole::WriteStdout(const char* text)
{
    // While the screen is up, printed text would land in the middle of it, so it is held for Close
    // or the signal handler to write.
    if (!m_open) {
        std::fputs(text, stdout);
        return;
    }
    g_appendingStdout = 1;
    m_heldStdout += text;
    g_appendingStdout = 0;
}

}  // namespace consoles
