/*
 * Writes key hints on the bottom screen row; WriteAt sets cursor and attribute before each string,
 * because PutString is given the text alone.
 */
#include "ui/status_keys.h"

#include "ui/cdispctl.h"

namespace statuskeys {

namespace {

constexpr uint8_t kStatusRow = 25;

}  // namespace

void WriteAt(uint8_t x, uint8_t attribute, const char* text)
{
    CDispCtl::MoveCursor(x, kStatusRow);
    CDispCtl::SetTextAttr(attribute);
    CDispCtl::PutString(text);
}

void WriteYesNoKeys()
{
    // Each meaning follows its key after one blank column: ENTER fills 2 to 6, Yes starts at 8.
    WriteAt(2, kKeyNameAttr, "ENTER");
    WriteAt(15, kKeyNameAttr, "ESC");
    WriteAt(8, kKeyMeaningAttr, "Yes");
    WriteAt(19, kKeyMeaningAttr, "No");
}

}  // namespace statuskeys
