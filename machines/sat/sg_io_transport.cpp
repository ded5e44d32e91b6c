/*
 * Sends one command block with its data through the SG_IO ioctl and returns what the kernel
 * reports: the errno of a failed call, or the SCSI, host and driver statuses with the residual and
 * sense bytes. Judging them is left to the caller. The object holds the descriptor until its
 * destructor closes it.
 */
#include "machines/sat/sg_io_transport.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace sat {
namespace {

// Room for a descriptor-format header and several descriptors.
constexpr std::size_t kSenseBufferBytes = 64;
constexpr int kSgInterfaceId = 'S';

int SgDirection(DataDirection direction, bool hasData)
{
    if (!hasData) {
        return SG_DXFER_NONE;
    }
    return direction == DataDirection::kToDevice ? SG_DXFER_TO_DEV : SG_DXFER_FROM_DEV;
}

}  // namespace

SgIoTransport::SgIoTransport(int fd) : m_fd(fd) {}

SgIoTransport::~SgIoTransport()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

PassThroughReply SgIoTransport::Execute(const PassThroughRequest& request, std::vector<uint8_t>& data)
{
    // The header wants a pointer to non-const bytes, so the block of the const request is copied.
    Cdb cdb = request.cdb;
    std::vector<uint8_t> sense(kSenseBufferBytes);
    // An empty buffer counts as no data, which keeps direction, length and pointer in the header
    // consistent.
    const bool hasData = request.direction != DataDirection::kNone && !data.empty();

    sg_io_hdr_t header{};
    header.interface_id = kSgInterfaceId;
    header.dxfer_direction = SgDirection(request.direction, hasData);
    header.cmd_len = static_cast<unsigned char>(cdb.size());
    header.cmdp = cdb.data();
    header.mx_sb_len = static_cast<unsigned char>(sense.size());
    header.sbp = sense.data();
    header.dxfer_len = hasData ? static_cast<unsigned int>(data.size()) : 0;
    header.dxferp = hasData ? data.data() : nullptr;
    header.timeout = request.timeoutMs;

    PassThroughReply reply;
    int result = 0;
    do {
        result = ioctl(m_fd, SG_IO, &header);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        reply.callError = errno;
        return reply;
    }
    reply.scsiStatus = header.status;
    reply.hostStatus = header.host_status;
    reply.driverStatus = header.driver_status;
    // resid is signed; a negative value becomes 0 instead of wrapping to a huge count.
    reply.residual = header.resid > 0 ? static_cast<uint32_t>(header.resid) : 0;
    // Cuts the buffer to the bytes the kernel wrote, so no sense data gives an empty vector.
    sense.resize(header.sb_len_wr);
    reply.sense = std::move(sense);
    return reply;
}

}  // namespace sat
