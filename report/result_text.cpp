/*
 * Turns the numbers of a result into strings by printing into small stack buffers that are sized
 * for the longest text. The code with its check characters takes another way, through HDVX's own
 * formatter, so that it reads as on the screen. No function here depends on an earlier call.
 */
#include "report/result_text.h"

#include <cstdio>

#include "app/chdvx.h"
#include "app/result_codes.h"
#include "report/drive_text.h"

namespace report {

namespace {

// As printf takes it.
unsigned FromBcd(uint8_t value) { return CHdvx::FromBcd(value); }

}  // namespace

std::string CodeText(uint16_t resultCode, const char (&suffix)[2])
{
    DriveRecord entry;
    entry.resultCode = resultCode;
    entry.codeSuffix[0] = suffix[0];
    entry.codeSuffix[1] = suffix[1];
    char text[resultcode::kCodeTextSize];
    resultcode::FormatCode(entry, text);
    return DriveText(text);
}

std::string ResultCodeText(uint16_t resultCode)
{
    // No padding: 0xA101 gives "A101", 0x0101 only "101".
    char text[8];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(resultCode));
    return text;
}

std::string ClockText(const platform::RtcDateBcd& date, const platform::RtcTimeBcd& time, char separator)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02u%02u-%02u-%02u%c%02u:%02u:%02u", FromBcd(date.century),
                  FromBcd(date.year), FromBcd(date.month), FromBcd(date.day), separator,
                  FromBcd(time.hours), FromBcd(time.minutes), FromBcd(time.seconds));
    return text;
}

std::string VersionText(uint8_t major, uint8_t minor)
{
    // The longest text, "255.255", fills the buffer exactly with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%u.%02u", unsigned{major}, unsigned{minor});
    return text;
}

uint32_t Seconds(uint8_t hours, uint8_t minutes, uint8_t seconds)
{
    // Widened before multiplying; 10:00:22 gives 36022.
    return uint32_t{hours} * 3600 + uint32_t{minutes} * 60 + seconds;
}

}  // namespace report
