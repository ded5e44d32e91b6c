/*
 * Draws text straight into the platform's text buffer, where a cell is a character byte followed
 * by an attribute byte. The cursor and attribute kept here are shared by the console functions and
 * the CDispCtl methods, so a colour or position set by one caller holds for the next. Strings go
 * through PutCharacter, which advances, wraps and scrolls, and the platform's cursor follows once
 * the text is done. PutCell and the whole-screen copies leave the shared cursor alone.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "ui/cdispctl.h"
#include "ui/console_cells.h"
#include "ui/drawing.h"

namespace {

constexpr int kColumns = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;
constexpr uint8_t kInitialAttribute = 0x07;

uint8_t g_attribute = kInitialAttribute;
int g_column = 1;
int g_row = 1;

bool OnScreen(int x, int y) { return x >= 1 && x <= kColumns && y >= 1 && y <= kRows; }

// Coordinates count from 1: with 80 columns, (1, 2) lies at byte (1 * 80 + 0) * 2 = 160. Nothing
// is checked here, so callers test OnScreen first or stay in range.
uint8_t* CellAt(int x, int y) { return platform::TextBuffer() + ((y - 1) * kColumns + (x - 1)) * 2; }

void ShowCursorPosition()
{
    // The platform counts from 0. An off-screen position stays in the variables but does not move
    // the visible cursor.
    if (OnScreen(g_column, g_row)) {
        platform::SetCursorPosition(g_column - 1, g_row - 1);
    }
}

void ScrollUp()
{
    uint8_t* buffer = platform::TextBuffer();
    const std::size_t rowBytes = kColumns * 2;
    std::memmove(buffer, buffer + rowBytes, rowBytes * (kRows - 1));
    for (int x = 1; x <= kColumns; ++x) {
        uint8_t* cell = CellAt(x, kRows);
        cell[0] = drawing::kBlank;
        cell[1] = g_attribute;
    }
}

// A write at the cursor advances it; past the last column it wraps, past the
// last row the screen scrolls.
void PutCharacter(uint8_t character)
{
    // Off the screen only the column moves on: from column 0 of a valid row the first character is
    // dropped and the second lands in column 1.
    if (!OnScreen(g_column, g_row)) {
        ++g_column;
        return;
    }
    uint8_t* cell = CellAt(g_column, g_row);
    cell[0] = character;
    cell[1] = g_attribute;
    if (++g_column > kColumns) {
        g_column = 1;
        // Scrolling happens as soon as the last cell is filled, not when the next character comes.
        if (++g_row > kRows) {
            ScrollUp();
            g_row = kRows;
        }
    }
}

}  // namespace

namespace console {

void WriteAt(int x, int y, uint8_t character)
{
    if (x == kColumns && y == kRows) {
        // This path leaves the cursor where it was.
        CDispCtl::PutCell(static_cast<uint8_t>(x), static_cast<uint8_t>(y), character, g_attribute);
        return;
    }
    if (!OnScreen(x, y)) {
        return;
    }
    g_column = x;
    g_row = y;
    PutCharacter(character);
    ShowCursorPosition();
}

void WriteTextAt(int x, int y, const char* text)
{
    // Each byte is placed anew, so text past the right edge is cut off, not wrapped.
    for (const char* p = text; *p != '\0'; ++p, ++x) {
        WriteAt(x, y, static_cast<uint8_t>(*p));
    }
}

}  // namespace console

void CDispCtl::MoveCursor(uint8_t x, uint8_t y)
{
    g_column = x;
    g_row = y;
    ShowCursorPosition();
}

void CDispCtl::SetTextAttr(uint8_t attribute) { g_attribute = attribute; }

// Every byte is a cell: control bytes of a drive's strings show as glyphs.
void CDispCtl::PutString(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        PutCharacter(static_cast<uint8_t>(*p));
    }
    ShowCursorPosition();
}

void CDispCtl::PutFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the real
    // formatting.
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length > 0) {
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        // A zero byte from "%c" is a cell too, as the text console shows it.
        for (int i = 0; i < length; ++i) {
            PutCharacter(static_cast<uint8_t>(text[static_cast<std::size_t>(i)]));
        }
        ShowCursorPosition();
    }
    va_end(args);
}

// Fills with the current attribute, so the colour must be set first.
void CDispCtl::ClearScreen()
{
    for (int y = 1; y <= kRows; ++y) {
        for (int x = 1; x <= kColumns; ++x) {
            uint8_t* cell = CellAt(x, y);
            cell[0] = drawing::kBlank;
            cell[1] = g_attribute;
        }
    }
    MoveCursor(1, 1);
}

void CDispCtl::SaveScreen(uint8_t* buffer)
{
    // The buffer must hold kTextBufferBytes; cursor and attribute are not part of the copy.
    std::memcpy(buffer, platform::TextBuffer(), platform::kTextBufferBytes);
}

void CDispCtl::RestoreScreen(const uint8_t* buffer)
{
    std::memcpy(platform::TextBuffer(), buffer, platform::kTextBufferBytes);
}

void CDispCtl::SetCursorShape(uint8_t shape) { platform::SetCursorShape(shape); }

uint8_t CDispCtl::CursorColumn() { return static_cast<uint8_t>(g_column); }

uint8_t CDispCtl::CursorRow() { return static_cast<uint8_t>(g_row); }

void CDispCtl::DelayMs(uint32_t milliseconds) { platform::DelayMs(milliseconds); }

void CDispCtl::WaitKey() { ReadKeyWord(); }

void CDispCtl::PutCell(uint8_t x, uint8_t y, uint8_t character, uint8_t attribute)
{
    if (!OnScreen(x, y)) {
        return;
    }
    uint8_t* cell = CellAt(x, y);
    cell[0] = character;
    cell[1] = attribute;
}

void CDispCtl::SetCellAttr(uint8_t attribute)
{
    if (OnScreen(g_column, g_row)) {
        CellAt(g_column, g_row)[1] = attribute;
    }
}
