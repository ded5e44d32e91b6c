/*
 * Spreads the fields of each layout over the positional arguments of the matching CDispCtl call
 * and returns its result as it comes. Many neighbouring arguments share the type uint8_t, so a
 * swapped pair would still compile; check the order against CDispCtl when a field is added or
 * moved.
 */
#include "ui/window_layouts.h"

namespace layout {

void DrawWindow(const Window& window)
{
    CDispCtl::DrawWindow(window.x, window.y, window.w, window.h, window.background, window.frameStyle,
                         window.frameColour, window.shadow, window.titleColour, window.title,
                         window.edgeStyle, window.fillMode, window.patternColour);
}

// fillMode and patternColour are not passed on: an opening window gets a blank inside.
void ExplodeWindow(const Window& window)
{
    CDispCtl::ExplodeWindow(window.x, window.y, window.w, window.h, window.stepDelayMs,
                            window.background, window.frameStyle, window.frameColour, window.shadow,
                            window.titleColour, window.title, window.edgeStyle);
}

void DrawButton(const Button& button)
{
    CDispCtl::DrawButton(button.x, button.y, button.faceBackground, button.labelColour,
                         button.surfaceColour, button.selectedLabelColour, button.labelColumn,
                         button.label, button.shadowMode, button.selected);
}

// The message stays outside the layout, so one constant layout can serve several texts.
BoxAnswer ShowMessageBox(const char* message, const MessageBox& box)
{
    return CDispCtl::MessageBox(message, box.animate, box.background, box.textColour, box.frameStyle,
                                box.frameColour, box.shadow, box.buttonSet, box.buttonBackground,
                                box.buttonLabelColour, box.selectedLabelColour, box.titleColour,
                                box.title, box.edgeStyle);
}

// Returns the item index, with an offset added if a function key ended the list, or -1 for Esc.
int16_t SelectFromList(const List& list)
{
    return CDispCtl::SelectFromList(
        list.x, list.y, list.animate, list.frameStyle, list.background, list.itemColour,
        list.frameColour, list.shadow, list.title, list.titleColour, list.items, list.itemCount,
        list.visibleRows, list.groupCount, list.groupSizes, list.highlightBackground, list.edgeStyle,
        list.startRow, list.firstKeyFlag, list.secondKeyFlag);
}

}  // namespace layout
