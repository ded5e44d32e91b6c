/*
 * Lets a drive behind a pass-through transport act as a simulated ATA device. Complete does the
 * work: it builds the request, executes it and has InterpretReply turn the answer into registers.
 * The transport is held by reference and must outlive the device.
 */
#include "machines/sat/sat_device.h"

#include "machines/sat/ata_pass_through_cdb.h"
#include "machines/sat/pass_through_reply.h"

namespace sat {
namespace {

// Signature of a drive after reset, diagnostic code "no error".
constexpr uint8_t kSignatureCount = 0x01;
constexpr uint8_t kSignatureLbaLow = 0x01;
constexpr uint8_t kDiagnosticPassed = 0x01;

}  // namespace

SatDevice::SatDevice(PassThroughTransport& transport) : m_transport(transport) {}

// Sends nothing to the drive; the signature is made up here.
sim::AtaCompletion SatDevice::Reset()
{
    sim::AtaCompletion completion;
    completion.regs.count = kSignatureCount;
    completion.regs.lbaLow = kSignatureLbaLow;
    completion.regs.error = kDiagnosticPassed;
    completion.regs.status = sim::ata::kStatusDrdy | sim::ata::kStatusDsc;
    return completion;
}

std::optional<sim::AtaCompletion> SatDevice::Start(const sim::AtaCommand&) { return std::nullopt; }

sim::AtaCompletion SatDevice::Complete(const sim::AtaCommand& command, std::vector<uint8_t>& data)
{
    const sim::AtaTransfer& transfer = command.transfer;
    if (transfer.direction == sim::AtaDirection::kIn) {
        // The buffer size is the transfer length, so it must be set before the call.
        data.assign(static_cast<std::size_t>(transfer.sectors) * sim::ata::kSectorBytes, 0);
    }
    PassThroughRequest request;
    request.cdb = BuildAtaPassThrough16(command);
    request.direction = TransferDirection(transfer);
    request.timeoutMs = kPassThroughTimeoutMs;
    const std::size_t requested = data.size();
    const PassThroughReply reply = m_transport.Execute(request, data);
    const PassThroughOutcome outcome = InterpretReply(command, requested, reply);
    if (transfer.direction == sim::AtaDirection::kIn) {
        // Cuts the buffer to what arrived; a hung or failed read leaves it empty.
        data.resize(outcome.dataBytes);
    }
    return outcome.completion;
}

}  // namespace sat
