#include "app/chdvx.h"

uint8_t CHdvx::ResetAndWait()
{
    SoftReset();
    if (!WaitReady()) {
        return SetError(kErrorDeviceNotReady);
    }
    if (PollAbortKey()) {
        m_userAbort = 1;
        return 1;
    }
    ReadBackRegs();
    return 1;
}

uint8_t CHdvx::IdentifyDrive()
{
    if (!Identify()) {
        return 0;
    }
    // A quit confirmed here leaves the previous drive's identity in place.
    if (PollAbortKey()) {
        m_userAbort = 1;
        return 1;
    }
    ParseIdentify();
    if (PollAbortKey()) {
        m_userAbort = 1;
    }
    return 1;
}
