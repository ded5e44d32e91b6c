/*
 * Turns a failure class, and for a device error the drive's error register, into a short English
 * text. Device errors are looked up by register value in one table, other classes in a second one,
 * each scanned from the top until a row matches.
 */
#include "ata/ata_errors.h"

#include "ata/ata_regs.h"

namespace {

struct ClassText {
    uint8_t errorClass;
    const char* text;
};

// CAta keeps at most 19 characters of a text, so a longer one in either table would lose its end.
constexpr ClassText kClassTexts[] = {
    {kErrorDrqAssertTimeout, "DRQ Assert Timeout"},
    {kErrorBsyClearTimeout, "BSY Clear Timeout"},
    {kErrorDeviceNotReady, "Device Not Ready"},
    {kErrorDataUnderrun, "Data Underrun"},
    {kErrorDataOverrun, "Data Overrun"},
    {kErrorDmaDataOverrun, "DMA Data Overrun"},
    {kErrorRecovered, "Recovered Error"},
};

struct RegisterText {
    uint8_t errorRegister;
    const char* text;
};

// Matched against the whole register: a combination of bits is not one of these.
constexpr RegisterText kRegisterTexts[] = {
    {ata::kErrorAmnf, "Addr Mark Not Found"}, {ata::kErrorTrack0NotFound, "Track 0 Not Found"},
    {ata::kErrorAbrt, "Aborted Command"},     {ata::kErrorIdnf, "ID Not Found"},
    {ata::kErrorUnc, "Uncorrectable Error"},  {ata::kErrorBbk, "CRC Error Occured"},
};

// 0x40 gives Uncorrectable Error; 0x44 matches no row and gives Unknown Error.
const char* DeviceErrorText(uint8_t errorRegister)
{
    for (const RegisterText& row : kRegisterTexts) {
        if (row.errorRegister == errorRegister) return row.text;
    }
    return "Unknown Error";
}

}  // namespace

const char* AtaErrorText(uint8_t errorClass, uint8_t errorRegister)
{
    if (errorClass == kErrorDeviceError) return DeviceErrorText(errorRegister);
    for (const ClassText& row : kClassTexts) {
        if (row.errorClass == errorClass) return row.text;
    }
    return "";
}
