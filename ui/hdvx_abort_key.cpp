#include "app/chdvx.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/keys.h"
#include "ui/status_keys.h"

uint8_t CHdvx::PollAbortKey()
{
    if (PeekKey() == 0) {
        return 0;
    }
    if (!keys::IsF10(ReadKeyWord())) {
        return 0;
    }
    auto* saved = static_cast<uint8_t*>(platform::Allocate(platform::kTextBufferBytes));
    if (saved != nullptr) {
        SaveScreen(saved);
    }
    DrawWindow(1, 25, 80, 1, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 1,
               drawing::kLightGrey);
    statuskeys::WriteYesNoKeys();
    const BoxAnswer answer =
        MessageBox("Are you sure you want to quit?", 1, drawing::kLightGrey, drawing::kBlue,
                   kFrameDouble, drawing::kYellow, 1, kButtonsYesNo, drawing::kGreen,
                   drawing::kBlack, drawing::kYellow, drawing::kYellow, nullptr, kEdgeNone);
    if (saved != nullptr) {
        RestoreScreen(saved);
        platform::Release(saved);
    }
    return answer == kAnswerYes ? 1 : 0;
}
