/*
 * Holds the requests sent to the device in one deque of rising tickets, so that a reply or a
 * Failure can be matched to the oldest request it fits. Outgoing bytes are sorted into a lane and
 * appended with a deadline; an answer removes its request and those before it. Callers pass the
 * sent count stamped at arrival, so an answer handled late cannot claim a request sent after it.
 */
#include "editor/session/reading/DeviceAnswerOrder.h"

#include "protocol/PCM91SysEx.h"

#include <algorithm>

namespace ostrel {

std::string answerLaneName(AnswerLane lane)
{
    switch (lane) {
    case AnswerLane::metadata: return "metadata";
    case AnswerLane::registerWrite: return "register write";
    case AnswerLane::registerBank: return "Effect Bank";
    case AnswerLane::editBufferRead: return "Current Edit Buffer";
    case AnswerLane::libraryLoad: return "Library preset";
    case AnswerLane::names: return "Effect Information";
    case AnswerLane::other: return "device";
    case AnswerLane::scalarValues: return "scalar value";
    }
    return "device";
}

DeviceAnswerOrder::DeviceAnswerOrder(SessionContext& context) : context_(context) {}

void DeviceAnswerOrder::willSend(std::span<const uint8_t> m)
{
    // Byte 5 is the highest one read without a further length check, hence the minimum of six
    // bytes.
    if (m.size() < 6 || m[0] != 0xF0 || m[1] != PCM91SysEx::lexiconManufacturerID)
        return;
    const uint8_t id = m[4];
    if (id == PCM91SysEx::singleEffectMessageID && m.size() > 7) {
        const bool editBuffer = m[5] == PCM91SysEx::currentEditBuffer && m[6] == PCM91SysEx::currentEditBuffer;
        if (!editBuffer) // an upload to the edit buffer is answered by nothing the order tracks
            // The write's lane settles it when it ends; should it never, the longest it may wait.
            sentSilent(AnswerLane::registerWrite, context_.now() + context_.timings().registerWriteConfirmationDelay +
                                                      context_.timings().verboseModeCommandTimeout);
        return;
    }
    if (id != PCM91SysEx::dataRequestMessageID)
        return;
    const uint8_t requested = m[5];
    switch (requested) {
    case PCM91SysEx::softRowAssignmentMessageID:
    case PCM91SysEx::parameterSpecificationMessageID:
    case PCM91SysEx::parameterDisplayMessageID:
    case PCM91SysEx::customControlNameMessageID:
    case PCM91SysEx::softRowDisplayMessageID: sent(AnswerLane::metadata, requested); return;
    case PCM91SysEx::effectBankMessageID: sent(AnswerLane::registerBank, requested); return;
    case PCM91SysEx::effectInformationMessageID: sent(AnswerLane::names, requested); return;
    // A request carries its location in bytes 6 and 7, one further than a dump, because byte 5
    // holds the requested ID. One too short for them counts as a Library load.
    case PCM91SysEx::singleEffectMessageID: {
        const bool editBuffer = m.size() > 7 && m[6] == PCM91SysEx::currentEditBuffer &&
                                m[7] == PCM91SysEx::currentEditBuffer;
        sent(editBuffer ? AnswerLane::editBufferRead : AnswerLane::libraryLoad, requested);
        return;
    }
    default: sent(AnswerLane::other, requested); return;
    }
}

DeviceAnswerOrder::Ticket DeviceAnswerOrder::sent(AnswerLane lane, uint8_t answerID)
{
    dropExpired();
    // Appending with the next ticket keeps the deque sorted, which the early stop in replyArrived
    // and the front test in failureArrived rely on.
    open_.push_back({next_, lane, answerID, context_.now() + context_.timings().failureAnswerHorizon});
    return next_++;
}

DeviceAnswerOrder::Ticket DeviceAnswerOrder::sentSilent(AnswerLane lane, Seconds until)
{
    dropExpired();
    open_.push_back({next_, lane, std::nullopt, until});
    return next_++;
}

void DeviceAnswerOrder::keepUntil(Ticket ticket, Seconds until)
{
    for (auto& request : open_)
        if (request.ticket == ticket && !request.answerID)
            request.until = until;
}

void DeviceAnswerOrder::settle(AnswerLane lane)
{
    // Unlike take, this leaves older requests of other lanes open: a lane's own end does not show
    // how far the device has got.
    std::erase_if(open_, [lane](const Request& request) { return request.lane == lane; });
}

void DeviceAnswerOrder::stopWaiting(uint8_t answerID)
{
    std::erase_if(open_, [answerID](const Request& request) { return request.answerID == answerID; });
}

void DeviceAnswerOrder::replyArrived(uint8_t messageID, Ticket sentAtArrival)
{
    dropExpired();
    // With tickets 4 (silent), 5 and 6 open and a stamp of 5, a reply that matches 5 removes 4 and
    // 5 and leaves 6. A reply without a match removes nothing.
    for (size_t i = 0; i < open_.size() && open_[i].ticket <= sentAtArrival; ++i)
        if (open_[i].answerID == messageID) {
            take(i);
            return;
        }
}

std::optional<AnswerLane> DeviceAnswerOrder::failureArrived(Ticket sentAtArrival)
{
    dropExpired();
    // The front is the oldest request, so if it was sent after the Failure arrived, so were the
    // rest.
    if (open_.empty() || open_.front().ticket > sentAtArrival)
        return std::nullopt;
    return take(0);
}

AnswerLane DeviceAnswerOrder::take(size_t index)
{
    const AnswerLane lane = open_[index].lane;
    open_.erase(open_.begin(), open_.begin() + std::ptrdiff_t(index) + 1);
    return lane;
}

std::optional<Seconds> DeviceAnswerOrder::ambiguousUntil(AnswerLane lane) const
{
    dropExpired();
    std::optional<Seconds> until;
    // The latest deadline wins: silent requests open until 12 and 15 give 15.
    for (const auto& request : open_)
        if (!request.answerID && request.lane != lane)
            until = std::max(until.value_or(request.until), request.until);
    return until;
}

bool DeviceAnswerOrder::isOpen(AnswerLane lane) const
{
    dropExpired();
    for (const auto& request : open_)
        if (request.lane == lane)
            return true;
    return false;
}

void DeviceAnswerOrder::dropExpired() const
{
    const Seconds now = context_.now();
    // A request ends at its deadline, not after it: one open until 10 is gone when now is 10.
    std::erase_if(open_, [now](const Request& request) { return request.until <= now; });
}

} // namespace ostrel
