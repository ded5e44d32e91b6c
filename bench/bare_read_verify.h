// One 28-bit READ VERIFY with nothing but what the protocol fixes: the port
// accesses HDVX makes for it, in its order, waits that poll without a clock,
// and the settling loop after device selection. Ports is a policy with
// In8(port) and Out8(port, value), so that the same loop runs on the
// ports themselves and through a recorder.
#pragma once

#include <cstdint>

#include "ata/ata_regs.h"
#include "ata/select_settle.h"

namespace bench {

struct ChannelPorts {
    uint16_t commandBase;
    uint16_t controlPort;
};

template <class Ports>
bool BareReadVerify(Ports& io, const ChannelPorts& at, uint32_t lba, uint8_t count)
{
    constexpr uint8_t kReadyMask = ata::kStatusBsy | ata::kStatusDrdy | ata::kStatusDf | ata::kStatusDsc;
    constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
    constexpr uint8_t kLbaDevice = 0xE0;
    const auto reg = [&at](uint16_t offset) { return static_cast<uint16_t>(at.commandBase + offset); };

    while (io.In8(at.controlPort) & ata::kStatusBsy) {
    }
    io.Out8(reg(ata::kRegDevice), ata::kDeviceMaster);
    io.In8(reg(ata::kRegCommandStatus));
    ata::CountSelectSettle();
    while ((io.In8(reg(ata::kRegCommandStatus)) & kReadyMask) != kReady) {
    }
    io.Out8(reg(ata::kRegFeatureError), 0);
    io.Out8(reg(ata::kRegCount), count);
    io.Out8(reg(ata::kRegLbaLow), static_cast<uint8_t>(lba));
    io.Out8(reg(ata::kRegLbaMid), static_cast<uint8_t>(lba >> 8));
    io.Out8(reg(ata::kRegLbaHigh), static_cast<uint8_t>(lba >> 16));
    io.Out8(reg(ata::kRegDevice), static_cast<uint8_t>(kLbaDevice | ((lba >> 24) & 0x0F)));
    io.Out8(reg(ata::kRegCommandStatus), ata::kCmdReadVerify);
    while (io.In8(at.controlPort) & ata::kStatusBsy) {
    }
    if (io.In8(reg(ata::kRegCommandStatus)) & ata::kStatusErr) {
        return false;
    }
    for (const uint16_t offset :
         {ata::kRegCommandStatus, ata::kRegDevice, ata::kRegLbaHigh, ata::kRegLbaMid, ata::kRegLbaLow,
          ata::kRegCount, ata::kRegFeatureError}) {
        io.In8(reg(offset));
    }
    io.In8(at.controlPort);
    return true;
}

}  // namespace bench
