/*
 * Builds one line of text from a pass-through reply by joining parts for the status, the sense
 * code, the ATA registers and the data. A failed call is described by its errno alone. The sense
 * bytes are parsed twice, once for the code and once for the registers, and each part has its own
 * wording for when they yield nothing.
 */
#include "machines/sat/reply_description.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "machines/sat/ata_status_return.h"
#include "machines/sat/pass_through_reply.h"

namespace sat {
namespace {

std::string Hex(unsigned value)
{
    // The mask limits the text to "0xFFFF", six characters and the terminator, which fits; 8
    // becomes "0x08".
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFFFu);
    return text;
}

std::string StatusPart(const PassThroughReply& reply)
{
    std::string text = "SCSI status " + Hex(reply.scsiStatus);
    if (reply.hostStatus != 0) {
        text += ", host status " + Hex(reply.hostStatus);
    }
    const uint16_t driver = reply.driverStatus & kDriverStatusMask;
    if (driver != 0 && driver != kDriverSense) {
        // The masked bits decide whether the driver status is worth a mention, but the full value
        // is printed.
        text += ", driver status " + Hex(reply.driverStatus);
    }
    return text;
}

std::string SensePart(const PassThroughReply& reply)
{
    const std::optional<SenseCode> code = ParseSenseCode(reply.sense);
    if (!code) {
        return reply.sense.empty() ? "no sense data" : "sense data of unknown format";
    }
    return "sense key " + Hex(code->key) + ", ASC/ASCQ " + Hex(code->asc) + "/" + Hex(code->ascq);
}

std::string RegistersPart(const PassThroughReply& reply)
{
    const std::optional<AtaStatusReturn> ret = ParseAtaStatusReturn(reply.sense);
    if (!ret) {
        return "no ATA registers";
    }
    return "ATA status " + Hex(ret->regs.status) + ", error " + Hex(ret->regs.error);
}

std::string DataPart(const PassThroughReply& reply, std::size_t requestedBytes)
{
    return "residual " + std::to_string(reply.residual) + " of " + std::to_string(requestedBytes) +
           " bytes";
}

}  // namespace

std::string DescribeReply(const PassThroughReply& reply, std::size_t requestedBytes)
{
    if (reply.callError != 0) {
        return std::string("the SG_IO call failed: ") + std::strerror(reply.callError);
    }
    std::string text = StatusPart(reply) + ", " + SensePart(reply) + ", " + RegistersPart(reply);
    // Without a data buffer a residual would mean nothing, so it is left out.
    if (requestedBytes > 0) {
        text += ", " + DataPart(reply, requestedBytes);
    }
    return text;
}

}  // namespace sat
