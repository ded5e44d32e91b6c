/*
 * Turns the cell buffer into text: glyphs and attributes of the whole screen, or only the words of
 * one row. Both forms find their row through RowCells, read a code and an attribute byte per cell,
 * and translate codes to UTF-8, so a line can hold more bytes than cells.
 */
#include "consoles/screen_dump.h"

#include "consoles/cp437.h"
#include "platform/platform.h"

namespace consoles {

namespace {

// Shades, box drawing and block elements: decoration, not words.
constexpr uint8_t kFirstDrawingCode = 0xB0;
constexpr uint8_t kLastDrawingCode = 0xDF;

const uint8_t* RowCells(const uint8_t* cells, int row)
{
    // Rows count from 1: row 1 starts at byte 0, row 2 at byte 160.
    return cells + static_cast<std::size_t>(row - 1) * platform::kScreenColumns * 2;
}

bool IsWordCharacter(uint8_t code)
{
    // 0xFF is the code page's no-break space, so it separates words as 0x20 does.
    return code > 0x20 && code != 0xFF && (code < kFirstDrawingCode || code > kLastDrawingCode);
}

}  // namespace

std::string ScreenDump(const uint8_t* cells)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string dump;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        const uint8_t* line = RowCells(cells, row);
        for (int column = 0; column < platform::kScreenColumns; ++column) {
            dump += Cp437ToUtf8(line[column * 2]);
        }
        dump += '\n';
    }
    dump += '\n';
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        const uint8_t* line = RowCells(cells, row);
        for (int column = 0; column < platform::kScreenColumns; ++column) {
            const uint8_t attribute = line[column * 2 + 1];
            dump += kHex[attribute >> 4];
            dump += kHex[attribute & 0x0F];
        }
        dump += '\n';
    }
    return dump;
}

std::string ScreenRowWords(const uint8_t* cells, int row)
{
    const uint8_t* line = RowCells(cells, row);
    std::string words;
    bool gap = false;
    for (int column = 0; column < platform::kScreenColumns; ++column) {
        const uint8_t code = line[column * 2];
        if (!IsWordCharacter(code)) {
            // Blanks before the first word are dropped here; those after the last are never
            // written, since a space waits for the next word character.
            gap = !words.empty();
            continue;
        }
        if (gap) {
            words += ' ';
            gap = false;
        }
        words += Cp437ToUtf8(code);
    }
    return words;
}

}  // namespace consoles
