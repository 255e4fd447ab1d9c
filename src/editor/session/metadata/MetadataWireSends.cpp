#include "editor/session/metadata/MetadataWireSends.h"

#include <utility>

namespace ostrel {

MetadataWireSends::MetadataWireSends(SessionContext& context, DeviceRequestLane::Send send,
                                     std::function<void()> retiredSendConfirmed,
                                     std::function<std::optional<Seconds>()> heldUntil)
    : context_(context), send_(std::move(send)), retiredSendConfirmed_(std::move(retiredSendConfirmed)),
      heldUntil_(std::move(heldUntil))
{
}

DeviceRequestLane::Send MetadataWireSends::send()
{
    // The lanes live inside the session and call this only while it does; the output may confirm
    // a send after the session is gone.
    return [this](std::vector<uint8_t> request, MIDISendCompletion completion) {
        sendNow(std::move(request), std::move(completion));
    };
}

void MetadataWireSends::sendNow(std::vector<uint8_t> request, MIDISendCompletion completion)
{
    // While a value message may still be refused, a Failure to this request could not be told from
    // that refusal: the request goes once the value's answer can no longer come.
    if (const auto until = heldUntil_ ? heldUntil_() : std::nullopt; until && *until > context_.now()) {
        context_.after(*until - context_.now(),
                       [this, request = std::move(request), completion = std::move(completion)]() mutable {
                           sendNow(std::move(request), std::move(completion));
                       });
        return;
    }
    const UUID id = context_.makeToken();
    inFlight_[id] = request.size() > 5 ? request[5] : 0;
    send_(std::move(request), [this, alive = std::weak_ptr<const bool>(alive_), id,
                               completion = std::move(completion)](const MIDISendResult& result) {
        if (alive.lock())
            context_.after(0, [this, id] { confirmed(id); });
        completion(result);
    });
}

void MetadataWireSends::confirmed(const UUID& id)
{
    if (inFlight_.erase(id) && retired_.erase(id))
        retiredSendConfirmed_();
}

void MetadataWireSends::retireInFlight()
{
    for (const auto& [id, message] : inFlight_)
        retired_.insert(id);
}

std::vector<uint8_t> MetadataWireSends::giveUpRetired()
{
    std::vector<uint8_t> unconfirmed;
    for (const auto& id : std::exchange(retired_, {}))
        if (const auto it = inFlight_.find(id); it != inFlight_.end()) {
            unconfirmed.push_back(it->second);
            inFlight_.erase(it);
        }
    return unconfirmed;
}

} // namespace ostrel
