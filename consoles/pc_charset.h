// The Linux console's PC character set (terminfo's smpch and rmpch): in it
// the console takes each byte from 0x80 to 0xFF as the code page 437 glyph
// of that number, UTF-8 or not, so that a frame or a shade goes out as one
// byte instead of three. Only the kernel's own virtual consoles do this; a
// terminal that merely takes the name (tmux, an emulator, whatever is at
// the far end of a serial line) would show the bytes as broken UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace consoles {

// Whether the terminal shows the set: its entry has smpch and rmpch, TERM
// names linux, and standard output is a Linux virtual console, or
// HDVX_LINUX_CONSOLE is a number other than 0 (the far end of a
// pseudo-terminal or a serial line is one: ssh from the console). After
// ncurses has set the terminal up.
bool TerminalShowsPcCharset();

// Whether a code goes out as its own byte in the set: 0x80 to 0xFF, but
// 0x9B, which the console takes as the start of a control sequence. Below
// 0x20 some bytes would still act and others show, and 0x7F shows only in
// the set: these stay Unicode.
bool ShownInPcCharset(uint8_t code);

// Whether bytes sent take the console out of the set: a shift (SI or SO
// choose the G0 or G1 table and end the set's display of controls) or a
// select-graphic-rendition with parameter 10 (the primary font). The linux
// entries' sgr0 and sgr hold one or the other, so any change of
// attributes may end the set.
bool EndsPcCharset(std::string_view sent);

}  // namespace consoles
