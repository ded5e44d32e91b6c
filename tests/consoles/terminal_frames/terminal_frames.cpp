// Draws a fixed series of screens through the terminal console, for the
// test that reads the terminal back: terminal_frames DIRECTORY. Each screen
// changes the last one the way HDVX's screens do (a shaded background, a
// framed window that grows, scattered cells, runs of blanks in colour and
// blinking), so that every way of writing a run and every cursor move is
// taken. After screen N is on the terminal, DIRECTORY/N holds its cells as
// a screen dump and, where the text cursor shows, a line "cursor COLUMN
// ROW" (0-based); a key asks for the next one.
#include <cstdio>
#include <fstream>
#include <string>

#include "consoles/screen_dump.h"
#include "consoles/terminal_console.h"

namespace {

constexpr int kColumns = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;

class Painter {
public:
    explicit Painter(consoles::TerminalConsole& console) : m_cells(console.TextBuffer()) {}

    void Fill(int column, int row, int count, uint8_t code, uint8_t attribute)
    {
        for (int i = 0; i < count; ++i) {
            uint8_t* cell = m_cells + (row * kColumns + column + i) * 2;
            cell[0] = code;
            cell[1] = attribute;
        }
    }

    void Text(int column, int row, const std::string& text, uint8_t attribute)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            Fill(column + static_cast<int>(i), row, 1, static_cast<uint8_t>(text[i]), attribute);
        }
    }

    void Window(int left, int top, int right, int bottom, uint8_t attribute)
    {
        const int inside = right - left - 1;
        Fill(left, top, 1, 0xDA, attribute);
        Fill(left + 1, top, inside, 0xC4, attribute);
        Fill(right, top, 1, 0xBF, attribute);
        for (int row = top + 1; row < bottom; ++row) {
            Fill(left, row, 1, 0xB3, attribute);
            Fill(left + 1, row, inside, ' ', attribute);
            Fill(right, row, 1, 0xB3, attribute);
        }
        Fill(left, bottom, 1, 0xC0, attribute);
        Fill(left + 1, bottom, inside, 0xC4, attribute);
        Fill(right, bottom, 1, 0xD9, attribute);
    }

private:
    uint8_t* m_cells;
};

void Background(Painter& paint)
{
    for (int row = 0; row < kRows - 1; ++row) {
        paint.Fill(0, row, kColumns, 0xB1, 0x17);
    }
    paint.Fill(0, kRows - 1, kColumns, ' ', 0x70);
    paint.Text(1, kRows - 1, "F10 Abort", 0x70);
    paint.Fill(kColumns - 1, kRows - 1, 1, 0xDB, 0x74);
}

void SmallWindow(Painter& paint)
{
    paint.Window(10, 5, 69, 15, 0x1F);
    paint.Text(20, 8, "Korvane ATA Hard Disk Drive Diagnostic Tool", 0x1E);
}

void GrownWindow(Painter& paint)
{
    paint.Window(5, 3, 74, 18, 0x1F);
    paint.Fill(6, 12, 60, 0xB1, 0x1F);
    paint.Fill(6, 13, 25, 0xDB, 0x1A);
}

// One cell a row, far from the last, from the bottom up; the text cursor
// then shows near the top, where the next screen starts from.
void Scattered(Painter& paint, consoles::TerminalConsole& console)
{
    for (int row = kRows - 2; row >= 0; --row) {
        paint.Fill((row * 37 + 11) % kColumns, row, 1, static_cast<uint8_t>('A' + row), 0x4E);
    }
    paint.Fill(78, 1, 1, 'y', 0x4E);
    paint.Fill(2, 2, 1, 'z', 0x4E);
    paint.Fill(3, 2, 1, 'z', 0x4F);
    paint.Fill(9, 2, 1, 'z', 0x4F);
    console.SetCursorShape(2);
    console.SetCursorPosition(40, 1);
}

// Blanks, a short step back to the next row, and the text cursor a row
// above the last cell drawn.
void Blanks(Painter& paint, consoles::TerminalConsole& console)
{
    paint.Fill(30, 16, 1, 'p', 0x4E);
    paint.Fill(28, 17, 1, 'q', 0x4E);
    paint.Fill(4, 20, 30, ' ', 0x07);
    paint.Fill(40, 20, 5, ' ', 0x30);
    paint.Fill(50, 20, 30, ' ', 0x9F);
    paint.Fill(0, 21, 40, 0xB1, 0x9E);
    paint.Fill(40, 21, 40, ' ', 0x47);
    paint.Fill(0, 22, kColumns, 0xCD, 0x2F);
    paint.Fill(6, 23, 3, 'a', 0x07);
    paint.Fill(10, 23, 3, 'a', 0x07);
    paint.Fill(20, 23, 40, '-', 0x07);
    console.SetCursorPosition(60, 22);
}

// Every glyph the terminal's line-drawing set also has, four in a row, and
// the shade a cell at a time between blinking ones.
void LineDrawingGlyphs(Painter& paint)
{
    constexpr uint8_t kCodes[] = {0x9C, 0xB1, 0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4,
                                  0xC5, 0xD9, 0xDA, 0xE3, 0xF1, 0xF2, 0xF3, 0xF8, 0xFA};
    int column = 2;
    for (const uint8_t code : kCodes) {
        paint.Fill(column, 19, 4, code, 0x1E);
        column += 4;
    }
    for (column = 10; column < 70; column += 2) {
        paint.Fill(column, 15, 1, 0xB1, 0x4E);
        paint.Fill(column + 1, 15, 1, 0xC4, 0xCE);
    }
}

bool ShowAndWait(consoles::TerminalConsole& console, const std::string& directory, int frame,
                 const std::string& cursor = "")
{
    console.Refresh();
    const std::string path = directory + "/" + std::to_string(frame);
    {
        std::ofstream(path + ".part") << consoles::ScreenDump(console.TextBuffer()) << cursor;
    }
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0) {
        return false;
    }
    return console.ReadKey() != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: terminal_frames DIRECTORY\n");
        return 2;
    }
    consoles::TerminalConsole console;
    if (!console.Open()) {
        std::fprintf(stderr, "terminal_frames: %s\n", console.FailureText().c_str());
        return 2;
    }
    console.SetCursorShape(0);
    Painter paint(console);
    Background(paint);
    SmallWindow(paint);
    bool going = ShowAndWait(console, argv[1], 0);
    GrownWindow(paint);
    going = going && ShowAndWait(console, argv[1], 1);
    Scattered(paint, console);
    going = going && ShowAndWait(console, argv[1], 2, "cursor 40 1\n");
    Blanks(paint, console);
    LineDrawingGlyphs(paint);
    going = going && ShowAndWait(console, argv[1], 3, "cursor 60 22\n");
    return going ? 0 : 1;
}
