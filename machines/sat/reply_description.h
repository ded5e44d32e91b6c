// The kernel's answer to one ATA PASS-THROUGH in words, for a message that
// tells the user why a drive cannot be driven.
#pragma once

#include <cstddef>
#include <string>

#include "machines/sat/pass_through_transport.h"

namespace sat {

// "SCSI status 0x02, sense key 0x0B, ASC/ASCQ 0x47/0x00, ATA status 0x58,
// error 0x00, residual 0 of 512 bytes": the call's failure, the SCSI, host and
// driver status where they are not plain, the sense code, the returned ATA
// registers and the residual of a data-in buffer.
std::string DescribeReply(const PassThroughReply& reply, std::size_t requestedBytes);

}  // namespace sat
