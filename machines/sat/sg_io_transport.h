// The pass-through transport of Linux: the SG_IO ioctl on a SCSI generic
// node or on a SCSI disk's block device.
#pragma once

#include "machines/sat/pass_through_transport.h"

namespace sat {

class SgIoTransport : public PassThroughTransport {
public:
    // Takes ownership of an open file descriptor.
    explicit SgIoTransport(int fd);
    ~SgIoTransport() override;
    SgIoTransport(const SgIoTransport&) = delete;
    SgIoTransport& operator=(const SgIoTransport&) = delete;

    PassThroughReply Execute(const PassThroughRequest& request, std::vector<uint8_t>& data) override;

private:
    int m_fd;
};

}  // namespace sat
