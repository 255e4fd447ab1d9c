/*
 * Answers a live session's data requests from a recorded capture. A message the session sends
 * arrives through the transport's `onSend`, is matched against the timeline, and its reply is cut
 * into batches that are queued on the main queue. Each batch then goes back in through the
 * transport, while counters note what was asked and delivered. create wires these parts together,
 * start sets the session going, and summary combines the counters with the session's own state.
 * Queued work holds only weak references, so it does nothing once the replay is gone.
 */
#include "editor/benchmarks/StartupReadTrafficReplay.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// A slice closes once its captured time reaches 0.1 s; the tolerance keeps a capture's exact
// tenth (0.3 − 0.2 in binary) on the closing side.
constexpr double batchSpan = 0.1;
constexpr double batchSpanTolerance = 1e-9;
// The next answer starts no earlier than this after the previous one ended.
constexpr uint64_t answerGapNanoseconds = 1000;

// Whole nanoseconds keep sums and comparisons of deadlines exact: 0.05 s becomes 50,000,000.
// Negative input is clamped first, since the result is unsigned.
uint64_t nanoseconds(Seconds seconds)
{
    return uint64_t(std::llround(std::max(0.0, seconds) * 1e9));
}

int countOf(const std::map<uint8_t, int>& counts, uint8_t id)
{
    const auto it = counts.find(id);
    return it == counts.end() ? 0 : it->second;
}

} // namespace

// The 0x16 target follows the catalogue, so 86 and 32 parameters call for 118 answers. max(1, ...)
// keeps an empty catalogue from passing with no answer at all. The 0x17 target may be 0, when no
// active specification has arrived.
bool StartupReadTrafficReplay::Summary::isStartupReadComplete() const
{
    return metadataProgress >= 1.0 && countOf(responsesByMessageID, 0x02) >= 1 &&
           countOf(responsesByMessageID, 0x24) >= 1 && countOf(responsesByMessageID, 0x12) >= 10 &&
           countOf(responsesByMessageID, 0x16) >= std::max(1, expectedParameterSpecificationCount) &&
           countOf(responsesByMessageID, 0x17) >= expectedParameterDisplayCount;
}

std::shared_ptr<StartupReadTrafficReplay> StartupReadTrafficReplay::create(EditorSessionEnvironment environment,
                                                                           const std::optional<std::string>& capturePath,
                                                                           Delivery delivery)
{
    // Loaded first, so a capture that fails to load throws before any transport or session exists.
    auto timeline = StartupReadCaptureTimeline::load(capturePath);
    // The constructor is private, so make_shared cannot reach it. The queue reference is taken
    // here, before the environment is moved into the session below, and the queue has to outlive
    // the replay.
    std::shared_ptr<StartupReadTrafficReplay> replay(
        new StartupReadTrafficReplay(*environment.mainQueue, std::move(timeline), delivery));
    replay->transport_ = StartupReadBenchmarkTransport::create(replay->queue_);
    replay->session_ = EditorSession::create(std::move(environment), replay->transport_);
    std::weak_ptr<StartupReadTrafficReplay> weak = replay;
    // The replay owns the transport and the transport owns this callback, so a strong reference
    // here would form a cycle and neither would be freed.
    replay->transport_->onSend = [weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock())
            self->handleSentMessage(bytes);
    };
    return replay;
}

StartupReadTrafficReplay::StartupReadTrafficReplay(MainQueue& queue, StartupReadCaptureTimeline timeline,
                                                   Delivery delivery)
    : queue_(queue), timeline_(std::move(timeline)), delivery_(delivery),
      responseLaneAvailableAt_(nanoseconds(queue.now()))
{
}

StartupReadTrafficReplay::~StartupReadTrafficReplay()
{
    // The session also received the transport, so it may live on after the replay. The null test
    // covers a creation that fails before the transport is set.
    if (transport_)
        transport_->onSend = nullptr;
}

void StartupReadTrafficReplay::start()
{
    if (started_)
        return;
    // Set before the session is touched, so a call that comes back in during the start returns at
    // once.
    started_ = true;
    // As a window starts it: the session follows the route's readiness once, however often asked.
    EditorSessionViewAdapter(session_).observeRouteReadiness();
}

void StartupReadTrafficReplay::handleSentMessage(const std::vector<uint8_t>& bytes)
{
    std::optional<PCMDataRequest> request;
    try {
        const auto decoded = PCM91SysEx::decode(bytes);
        if (const auto* asked = std::get_if<PCMDataRequest>(&decoded))
            request = *asked;
    } catch (const std::exception&) {
    }
    if (!request)
        return; // writes, verbose-mode commands and the like are not answered
    const uint8_t id = request->requestedMessageID;
    // Counted before the lookup, so requests without a captured reply show up in the totals too.
    ++requestsByMessageID_[id];
    // Both the ID and the parameter bytes must match exactly; a request for the same message with
    // other parameters is a different entry.
    const auto found = timeline_.transactions.find({id, request->parameters});
    if (found == timeline_.transactions.end()) {
        unhandledRequestIDs_.insert(id);
        // Holds only the latest unanswered request, whereas the set above keeps every such ID
        // once.
        failure_ = fmt::format("No captured P0/0 reply for request 0x{:02X} {}", id,
                               StartupReadCaptureTimeline::hexText(request->parameters));
        return; // the session's own time-outs take over
    }
    // Copies held by shared pointers, so the queued batches share one message and do not depend on
    // the table.
    scheduleResponse(std::make_shared<const Packets>(found->second.packets),
                     std::make_shared<const std::vector<uint8_t>>(found->second.completeMessage), id);
}

// A batch closes with the first packet at least the span after the reference, or with the last
// packet. With slices, packets at 0.02, 0.06, 0.13 and 0.20 s give two batches: the first three
// packets, delivered at 0.13 s, and then the last one at 0.20 s, although only 0.07 s have passed.
std::vector<StartupReadTrafficReplay::CapturedBatch> StartupReadTrafficReplay::capturedBatches(const Packets& packets,
                                                                                              Delivery delivery)
{
    // With a span of 0, a packet closes its batch as soon as its time is not before the reference.
    const double span = delivery == Delivery::eachPacket ? 0.0 : batchSpan;
    std::vector<CapturedBatch> batches;
    if (packets.empty())
        return batches;
    // Measured from the first packet and not from the request, so the device's thinking time does
    // not use up the first slice.
    double reference = packets.front().delayAfterRequest;
    int64_t runningTotal = 0;
    for (size_t next = 0; next < packets.size();) {
        CapturedBatch batch;
        for (;;) {
            const auto& packet = packets[next++];
            batch.rawByteCount += int64_t(packet.bytes.size());
            runningTotal += int64_t(packet.bytes.size());
            ++batch.packetCount;
            batch.delayAfterRequest = packet.delayAfterRequest;
            if (next == packets.size() || packet.delayAfterRequest - reference >= span - batchSpanTolerance)
                break;
        }
        batch.completesMessage = next == packets.size();
        // The total runs across batches, since the receiver would hold all bytes so far. It falls
        // to 0 when the message is complete.
        batch.bufferedByteCount = batch.completesMessage ? 0 : runningTotal;
        reference = batch.delayAfterRequest;
        batches.push_back(batch);
    }
    return batches;
}

void StartupReadTrafficReplay::scheduleResponse(std::shared_ptr<const Packets> packets,
                                                std::shared_ptr<const std::vector<uint8_t>> message, uint8_t messageID)
{
    const uint64_t now = nanoseconds(queue_.now());
    const auto batches = capturedBatches(*packets, delivery_);
    if (batches.empty())
        return;
    const auto offset = [&](const CapturedBatch& batch) { return nanoseconds(batch.delayAfterRequest); };
    const uint64_t naturalStart = now + offset(batches.front());
    const uint64_t earliestStart = responseLaneAvailableAt_ + answerGapNanoseconds;
    // Compared before subtracting, because the unsigned difference would wrap to a huge delay when
    // the lane is already free.
    const uint64_t shift = earliestStart > naturalStart ? earliestStart - naturalStart : 0;
    std::weak_ptr<StartupReadTrafficReplay> weak = weak_from_this();
    for (const auto& batch : batches) {
        const uint64_t deadline = now + offset(batch) + shift;
        queue_.asyncAfter(double(deadline - now) / 1e9, [weak, batch, message, messageID] {
            if (auto self = weak.lock())
                self->deliver(batch, *message, messageID);
        });
    }
    // Reserved now, not on delivery, so a request that arrives before this answer has played out
    // queues up behind it.
    responseLaneAvailableAt_ = now + offset(batches.back()) + shift;
}

void StartupReadTrafficReplay::deliver(const CapturedBatch& batch, const std::vector<uint8_t>& completeMessage,
                                       uint8_t messageID)
{
    transport_->recordCapturedIngress(batch.rawByteCount, batch.packetCount, batch.bufferedByteCount,
                                      batch.completesMessage ? std::optional(completeMessage) : std::nullopt);
    deliveredFragments_ += int(batch.packetCount);
    if (!batch.completesMessage)
        return;
    // Counted under the ID that was asked for, which need not be the ID carried by the reply
    // itself.
    ++responsesByMessageID_[messageID];
    try {
        const auto decoded = PCM91SysEx::decode(completeMessage);
        // Only specifications with flag bit 0x08 clear add to the number of display texts
        // expected. The set keeps a specification that is read twice from raising that number
        // twice.
        if (const auto* specification = std::get_if<PCMParameterSpecification>(&decoded);
            specification && (specification->flags & 0x08) == 0)
            activeSpecificationKeys_.insert({rawValue(specification->type), specification->offset});
    } catch (const std::exception&) {
    }
}

// A snapshot that may be taken at any time; before the read ends, the expected counts can still
// grow as more specifications arrive.
StartupReadTrafficReplay::Summary StartupReadTrafficReplay::summary() const
{
    Summary s;
    s.requestsByMessageID = requestsByMessageID_;
    s.responsesByMessageID = responsesByMessageID_;
    s.deliveredFragments = deliveredFragments_;
    s.unhandledRequestIDs.assign(unhandledRequestIDs_.begin(), unhandledRequestIDs_.end());
    s.failure = failure_;
    s.metadataProgress = session_->metadataProgress();
    s.expectedParameterDisplayCount = int(activeSpecificationKeys_.size());
    // Every Type 1 and Type 2 slot of the published catalogue, each once.
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> specified;
    for (const auto& entry : session_->editorMetadata())
        if (entry.key.type == rawValue(PCMParameterType::patchable) ||
            entry.key.type == rawValue(PCMParameterType::nonPatchable))
            specified.insert(entry.key);
    s.expectedParameterSpecificationCount = int(specified.size());
    // The ID is the fifth byte, so shorter messages are left out and this list can be shorter than
    // the list of sends.
    for (const auto& sent : transport_->base().sentSysEx())
        if (sent.size() >= 5)
            s.sentMessageIDs.push_back(sent[4]);
    if (const auto& effect = session_->effect())
        s.effectName = effect->name;
    s.readStatus = session_->readStatus();
    s.errorText = session_->errorText();
    const auto& log = EditorSessionViewAdapter(session_).eventLogBuffer();
    // Copies at most twelve entries; a log of five gives five.
    s.recentLog.assign(log.begin(), log.begin() + std::ptrdiff_t(std::min<size_t>(12, log.size())));
    s.captureSourcePath = timeline_.sourcePath;
    return s;
}

} // namespace ostrel
