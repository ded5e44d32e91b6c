#include "app/chdvx.h"

// The reset leaves the master selected; a slave without a master would
// never look ready through the master's floating registers.
uint8_t CHdvx::ResetAndWait()
{
    SoftReset();
    SelectDevice();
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
