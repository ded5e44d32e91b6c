/*
 * Turns F10 into a question whether to quit: the poll returns at once when no key waits, and only
 * a Yes yields 1.
 */
#include "app/chdvx.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/keys.h"
#include "ui/status_keys.h"
#include "ui/window_layouts.h"

uint8_t CHdvx::PollAbortKey()
{
    // ReadKeyWord blocks, so it is called only once a key is waiting. It also removes that key, so
    // keys other than F10 are dropped.
    if (PeekKey() == 0) {
        return 0;
    }
    if (!keys::IsF10(ReadKeyWord())) {
        return 0;
    }
    return ConfirmAbort();
}

uint8_t CHdvx::ConfirmAbort()
{
    // Without memory the question is still asked, but the old status row is not put back here.
    auto* saved = static_cast<uint8_t*>(platform::Allocate(platform::kTextBufferBytes));
    if (saved != nullptr) {
        SaveScreen(saved);
    }
    layout::DrawWindow({.x = 1,
                        .y = 25,
                        .w = 80,
                        .h = 1,
                        .background = drawing::kLightGrey,
                        .frameStyle = kFrameNone,
                        .frameColour = 0,
                        .shadow = 0,
                        .titleColour = 0,
                        .title = nullptr,
                        .edgeStyle = kEdgeNone,
                        .fillMode = 1,
                        .patternColour = drawing::kLightGrey});
    statuskeys::WriteYesNoKeys();
    const BoxAnswer answer =
        layout::ShowMessageBox("Are you sure you want to quit?", layout::kQuitQuestion);
    if (saved != nullptr) {
        RestoreScreen(saved);
        platform::Release(saved);
    }
    return answer == kAnswerYes ? 1 : 0;
}
