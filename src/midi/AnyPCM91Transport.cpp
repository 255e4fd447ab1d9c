#include "midi/AnyPCM91Transport.h"

namespace ostrel {

AnyPCM91Transport::AnyPCM91Transport(std::shared_ptr<PCM91TransportProtocol> base) : base_(std::move(base))
{
    // The subscription is ours and ends with us, so the handler never outlives this object.
    observation_ = base_->objectWillChange().connect([this] { sendWillChange(); });
}

void AnyPCM91Transport::send(std::vector<uint8_t> message, MIDISendCompletion completion)
{
    if (onWillSendSysEx)
        onWillSendSysEx(message);
    base_->send(std::move(message), std::move(completion));
}

void AnyPCM91Transport::sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                                        MIDISendCompletion completion)
{
    if (onWillSendSysEx)
        onWillSendSysEx(message);
    base_->sendPacedScalar(std::move(message), publishTelemetry, std::move(completion));
}

} // namespace ostrel
