// A pass-through transport that records what it is asked and answers with a
// canned reply and canned data-in bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machines/sat/pass_through_transport.h"
#include "machines/sim/ata_task_file.h"

namespace sat_test {

class FakeTransport : public sat::PassThroughTransport {
public:
    sat::PassThroughReply Execute(const sat::PassThroughRequest& request,
                                  std::vector<uint8_t>& data) override
    {
        requests.push_back(request);
        sent.push_back(data);
        if (request.direction == sat::DataDirection::kFromDevice) {
            std::copy_n(dataIn.begin(), std::min(dataIn.size(), data.size()), data.begin());
        }
        return reply;
    }

    sat::PassThroughReply reply;
    std::vector<uint8_t> dataIn;
    std::vector<sat::PassThroughRequest> requests;
    std::vector<std::vector<uint8_t>> sent;
};

// Descriptor-format sense as Linux builds it for CK_COND: RECOVERED ERROR,
// 00/1D, one ATA Status Return descriptor.
inline std::vector<uint8_t> DescriptorSense(const sim::AtaRetRegs& r, bool extend, uint8_t key = 0x01,
                                            uint8_t asc = 0x00, uint8_t ascq = 0x1D)
{
    return {0x72,
            key,
            asc,
            ascq,
            0,
            0,
            0,
            0x0E,
            0x09,
            0x0C,
            static_cast<uint8_t>(extend ? 1 : 0),
            r.error,
            r.countHob,
            r.count,
            r.lbaLowHob,
            r.lbaLow,
            r.lbaMidHob,
            r.lbaMid,
            r.lbaHighHob,
            r.lbaHigh,
            r.device,
            r.status};
}

inline sat::PassThroughReply CheckCondition(std::vector<uint8_t> sense)
{
    sat::PassThroughReply reply;
    reply.scsiStatus = 0x02;
    reply.driverStatus = 0x08;
    reply.sense = std::move(sense);
    return reply;
}

}  // namespace sat_test
