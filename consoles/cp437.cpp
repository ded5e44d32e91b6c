#include "consoles/cp437.h"

#include <array>
#include <iterator>
#include <string_view>

#include "consoles/cp437_narrow.h"

namespace consoles {

namespace {

// Each row holds 16 codes, from the one its comment names. 0x00 draws as a
// blank cell, 0xFF as a no-break space.
constexpr std::array<const char*, 256> kGlyphs = {
    /* 00 */ " ", "☺", "☻",  "♥", "♦",  "♣", "♠", "•",
    "◘",          "○", "◙",  "♂", "♀",  "♪", "♫", "☼",
    /* 10 */ "►", "◄", "↕",  "‼", "¶",  "§", "▬", "↨",
    "↑",          "↓", "→",  "←", "∟",  "↔", "▲", "▼",
    /* 20 */ " ", "!", "\"", "#", "$",  "%", "&", "'",
    "(",          ")", "*",  "+", ",",  "-", ".", "/",
    /* 30 */ "0", "1", "2",  "3", "4",  "5", "6", "7",
    "8",          "9", ":",  ";", "<",  "=", ">", "?",
    /* 40 */ "@", "A", "B",  "C", "D",  "E", "F", "G",
    "H",          "I", "J",  "K", "L",  "M", "N", "O",
    /* 50 */ "P", "Q", "R",  "S", "T",  "U", "V", "W",
    "X",          "Y", "Z",  "[", "\\", "]", "^", "_",
    /* 60 */ "`", "a", "b",  "c", "d",  "e", "f", "g",
    "h",          "i", "j",  "k", "l",  "m", "n", "o",
    /* 70 */ "p", "q", "r",  "s", "t",  "u", "v", "w",
    "x",          "y", "z",  "{", "|",  "}", "~", "⌂",
    /* 80 */ "Ç", "ü", "é",  "â", "ä",  "à", "å", "ç",
    "ê",          "ë", "è",  "ï", "î",  "ì", "Ä", "Å",
    /* 90 */ "É", "æ", "Æ",  "ô", "ö",  "ò", "û", "ù",
    "ÿ",          "Ö", "Ü",  "¢", "£",  "¥", "₧", "ƒ",
    /* A0 */ "á", "í", "ó",  "ú", "ñ",  "Ñ", "ª", "º",
    "¿",          "⌐", "¬",  "½", "¼",  "¡", "«", "»",
    /* B0 */ "░", "▒", "▓",  "│", "┤",  "╡", "╢", "╖",
    "╕",          "╣", "║",  "╗", "╝",  "╜", "╛", "┐",
    /* C0 */ "└", "┴", "┬",  "├", "─",  "┼", "╞", "╟",
    "╚",          "╔", "╩",  "╦", "╠",  "═", "╬", "╧",
    /* D0 */ "╨", "╤", "╥",  "╙", "╘",  "╒", "╓", "╫",
    "╪",          "┘", "┌",  "█", "▄",  "▌", "▐", "▀",
    /* E0 */ "α", "ß", "Γ",  "π", "Σ",  "σ", "µ", "τ",
    "Φ",          "Θ", "Ω",  "δ", "∞",  "φ", "ε", "∩",
    /* F0 */ "≡", "±", "≥",  "≤", "⌠",  "⌡", "÷", "≈",
    "°",          "∙", "·",  "√", "ⁿ",  "²", "■", "\u00A0",
};

// The VT100 line-drawing set as Unicode draws it, from the letter '`' on.
constexpr std::string_view kVt100LineDrawing[] = {"◆", "▒", "␉", "␌", "␍", "␊", "°", "±", "␤", "␋", "┘",
                                                  "┐", "┌", "└", "┼", "⎺", "⎻", "─", "⎼", "⎽", "├", "┤",
                                                  "┴", "┬", "│", "≤", "≥", "π", "≠", "£", "·"};
constexpr char kFirstVt100Letter = '`';

}  // namespace

const char* Cp437ToUtf8(uint8_t code) { return kGlyphs[code]; }

// The letter the narrow table chooses, where it draws the code's glyph and
// not a look-alike.
char Cp437LineDrawingLetter(uint8_t code)
{
    const char letter = Cp437ToNarrow(code).lineDrawing;
    const auto index = static_cast<std::size_t>(letter - kFirstVt100Letter);
    if (letter < kFirstVt100Letter || index >= std::size(kVt100LineDrawing)) {
        return 0;
    }
    return kVt100LineDrawing[index] == kGlyphs[code] ? letter : 0;
}

}  // namespace consoles
