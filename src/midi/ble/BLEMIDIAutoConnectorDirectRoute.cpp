// The direct route: the connector itself carries MIDI over the BLE-MIDI characteristic of its own
// connection, where no ALSA port stands for the adapter.
#include "midi/ble/BLEMIDIAutoConnector.h"

#include "midi/ble/BLEMIDIPacketCodec.h"
#include "midi/ble/DeviceNameMatching.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace ostrel {
namespace {

// Carries MIDI bytes in both directions over one BLE characteristic once its notifications are on.
// A good notification report starts a four-second wait, and only a check at its end sets
// isDirectMIDIReady_, which gates both receiving and sending. Incoming values are decoded,
// recorded for diagnostics and handed to onMIDIData. Outgoing messages are cut into packets and
// queued, and pumpWrites sends them one message at a time, driven on by write responses and ready
// reports. directReadinessToken_ is replaced whenever the route starts or ends, so that a delayed
// check from an earlier attempt does nothing.
constexpr Seconds kStabilisationDelay = 4.0;
constexpr int64_t kSubstantialReadBytes = 128;
constexpr int64_t kLongestCapturedRead = 1'000'001;

// Compares without regard to case, so a report that spells the UUID in lower case still matches
// the upper-case constant.
bool isMIDICharacteristic(const std::string& uuid)
{
    return equalsIgnoringCase(uuid, BLEMIDIAutoConnector::midiCharacteristicUUID);
}

// Gives two upper-case digits per byte with single spaces between: the bytes 240 and 6 become "F0
// 06". Empty input reads "none", so a diagnostics field is never blank.
std::string hex(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return "none";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += fmt::format("{:02X}", bytes[i]);
    }
    return out;
}

// Taking the smaller of the size and 16 is required, because first() must not be asked for more
// elements than the span holds. The result points into the caller's vector and is valid only as
// long as that is.
std::span<const uint8_t> first16(const std::vector<uint8_t>& bytes)
{
    return std::span<const uint8_t>(bytes).first(std::min<size_t>(bytes.size(), 16));
}

} // namespace

// MARK: Notification and stabilisation

void BLEMIDIAutoConnector::peripheralDidUpdateNotificationState(const std::string& identifier,
                                                                const std::string& characteristicUUID,
                                                                const std::optional<BleError>& error)
{
    if (!isActive(identifier) || !isMIDICharacteristic(characteristicUUID))
        return;
    if (error || !central_->isNotifying(identifier, midiCharacteristicUUID)) {
        // A new token makes a stabilization check that is still waiting return without marking
        // this route ready.
        directReadinessToken_ = UUID::random();
        isDirectMIDIReady_ = false;
        receiveDecoder_.reset();
        reportFailure(error ? "Direct MD-BT01 input could not start: " + error->description() + "."
                            : std::string("Direct MD-BT01 input notification was not enabled."),
                      false);
        central_->cancelConnection(identifier);
        activePeripheral_.reset();
        midiCharacteristic_.reset();
        // Called last, so that a re-read of the endpoints from inside the callback finds the
        // direct route already gone.
        callbacks_.onActivated();
        return;
    }
    beginDirectStabilization(identifier);
}

// Starts the wait over each time it is called: the new token cancels the earlier check, and the
// route counts as not ready until the new one passes.
void BLEMIDIAutoConnector::beginDirectStabilization(const std::string& identifier)
{
    directReadinessToken_ = UUID::random();
    const UUID token = directReadinessToken_;
    isDirectMIDIReady_ = false;
    callbacks_.onActivated();
    callbacks_.onStatus("MD-BT01 input/output confirmed · stabilizing direct MIDI…");
    after(kStabilisationDelay,
          [identifier, token](BLEMIDIAutoConnector& self) { self.finishDirectStabilization(identifier, token); });
}

void BLEMIDIAutoConnector::finishDirectStabilization(const std::string& identifier, const UUID& token)
{
    // Four seconds have passed since the token was taken, so everything the route rests on is
    // tested again: the same attempt, the same peripheral, a live link, a known characteristic and
    // notifications still on.
    if (token != directReadinessToken_ || !isRunning_ || !isActive(identifier) ||
        central_->peripheralState(identifier) != BlePeripheralState::connected || !midiCharacteristic_ ||
        !central_->isNotifying(identifier, midiCharacteristicUUID))
        return;
    // Writing with response is enough by itself. Writing without response counts only if the link
    // can take a packet at this moment.
    const bool writable = midiCharacteristic_->canWrite || (midiCharacteristic_->canWriteWithoutResponse &&
                                                            central_->canSendWriteWithoutResponse(identifier));
    if (!writable) {
        callbacks_.onStatus("MD-BT01 output is not ready yet · waiting…");
        // Waits another four seconds under a new token. This repeats without a limit for as long
        // as the checks above hold and output stays blocked.
        beginDirectStabilization(identifier);
        return;
    }
    // Must be set before onActivated, which may re-read the endpoints and ask isDirectMIDIReady,
    // and before pumpWrites, which returns at once while it is false.
    isDirectMIDIReady_ = true;
    rememberAdapter(identifier);
    reconnectCoordinator().routeBound("direct BLE input/output endpoints");
    callbacks_.onActivated();
    pumpWrites();
}

// MARK: Receiving

void BLEMIDIAutoConnector::peripheralDidUpdateValue(const std::string& identifier,
                                                    const std::string& characteristicUUID,
                                                    const std::vector<uint8_t>& value,
                                                    const std::optional<BleError>& error)
{
    // Values that arrive during the stabilization wait are dropped here and never reach the
    // decoder.
    if (!isDirectMIDIReady_ || !isActive(identifier) || !isMIDICharacteristic(characteristicUUID))
        return;
    if (error) {
        callbacks_.onStatus("Direct MD-BT01 MIDI input error: " + error->description());
        return;
    }
    if (value.empty())
        return;
    const std::vector<uint8_t> decoded = receiveDecoder_.decode(value);
    // Recorded before the bytes are passed on, so diagnostics asked for from inside onMIDIData
    // already include this notification. It is recorded even when nothing was decoded.
    recordDirectIngress(value, decoded);
    if (!decoded.empty())
        callbacks_.onMIDIData(decoded);
}

// Follows one SysEx message across notifications. A capture opens at the first decoded F0 and
// closes at a decoded F7; if both are in the same notification, it opens and closes within this
// one call.
void BLEMIDIAutoConnector::recordDirectIngress(const std::vector<uint8_t>& raw, const std::vector<uint8_t>& decoded)
{
    lastDirectRawNotification_ = raw;
    lastDirectDecodedPacket_ = decoded;
    if (!activeDirectIngressCapture_ && std::find(decoded.begin(), decoded.end(), 0xF0) != decoded.end())
        activeDirectIngressCapture_ = DirectBLEIngressCapture{};
    if (!activeDirectIngressCapture_)
        return;
    activeDirectIngressCapture_->record(raw, decoded);
    if (std::find(decoded.begin(), decoded.end(), 0xF7) != decoded.end()) {
        lastCompletedDirectIngressCapture_ = activeDirectIngressCapture_;
        // A message of 128 decoded bytes or more is kept here as well, so that a short reply after
        // it does not displace it. One of 127 bytes is kept only as the last completed capture.
        if (activeDirectIngressCapture_->decodedByteCount >= kSubstantialReadBytes)
            lastSubstantialDirectIngressCapture_ = activeDirectIngressCapture_;
        // Ends a capture that never sees F7, so it cannot stay open for good. The test follows
        // record, so the count may pass the limit by part of one notification.
        activeDirectIngressCapture_.reset();
    } else if (activeDirectIngressCapture_->rawByteCount >= kLongestCapturedRead) {
        lastSubstantialDirectIngressCapture_ = activeDirectIngressCapture_;
        activeDirectIngressCapture_.reset();
    }
}

std::string BLEMIDIAutoConnector::directInputFramingDiagnostics() const
{
    // Order of choice: the capture still open, then the last substantial one, then the last
    // completed one. After a 200-byte message and then a 15-byte one, the 200-byte message is the
    // one described.
    const DirectBLEIngressCapture* capture = nullptr;
    const char* label = "complete";
    if (activeDirectIngressCapture_) {
        capture = &*activeDirectIngressCapture_;
        label = "active";
    } else if (lastSubstantialDirectIngressCapture_) {
        capture = &*lastSubstantialDirectIngressCapture_;
    } else if (lastCompletedDirectIngressCapture_) {
        capture = &*lastCompletedDirectIngressCapture_;
    }
    if (!capture) {
        return fmt::format("route=direct-GATT; read={}; no decoded SysEx capture; lastRaw={}; lastDecoded={}",
                           directReadCaptureGeneration_, hex(first16(lastDirectRawNotification_)),
                           hex(first16(lastDirectDecodedPacket_)));
    }
    // framingDelta is the raw count minus the decoded count: 180 raw and 150 decoded bytes give
    // 30.
    return fmt::format("route=direct-GATT; read={}; {}; notifications={}; rawBLE={}; decodedMIDI={}; framingDelta={}; "
                       "F0={}; F7={}; rawFirst={}; decodedFirst={}; rawLast={}; decodedLast={}",
                       directReadCaptureGeneration_, label, capture->notificationCount, capture->rawByteCount,
                       capture->decodedByteCount, capture->rawByteCount - capture->decodedByteCount,
                       capture->decodedStartCount, capture->decodedEndCount, hex(capture->firstRawPrefix),
                       hex(capture->firstDecodedPrefix), hex(capture->lastRawSuffix), hex(capture->lastDecodedSuffix));
}

// MARK: Sending

bool BLEMIDIAutoConnector::isEditBufferRequest(const std::vector<uint8_t>& bytes)
{
    // The data request for message 02, bank 127, program 127: the current edit buffer, whatever the
    // product and device ID.
    return bytes.size() >= 9 && bytes[0] == 0xF0 && bytes[1] == 0x06 && bytes[4] == 0x7F && bytes[5] == 0x02 &&
           bytes[6] == 0x7F && bytes[7] == 0x7F && bytes.back() == 0xF7;
}

// Queues one message, and reports unavailable at once if the route is not ready. The completion
// may run before this method returns, because pumpWrites can finish the message immediately.
void BLEMIDIAutoConnector::sendDirect(std::vector<uint8_t> bytes, BLEMIDIDirectCompletion completion)
{
    const bool ready = isDirectMIDIReady_ && activePeripheral_ &&
                       central_->peripheralState(*activePeripheral_) == BlePeripheralState::connected &&
                       midiCharacteristic_;
    if (!ready) {
        if (completion)
            completion(BLEMIDIDirectError::unavailable());
        return;
    }
    if (isEditBufferRequest(bytes)) {
        // A new read: the next capture describes the answer to this request.
        ++directReadCaptureGeneration_;
        // Without these resets the diagnostics would show an older message under the new read
        // number.
        activeDirectIngressCapture_.reset();
        lastCompletedDirectIngressCapture_.reset();
        lastSubstantialDirectIngressCapture_.reset();
    }
    // pumpWrites makes the same choice, with writing without response preferred. The two must
    // agree, since the packet size limit is asked for this type.
    const BleWriteType type =
        midiCharacteristic_->canWriteWithoutResponse ? BleWriteType::withoutResponse : BleWriteType::withResponse;
    const size_t limit = central_->maximumWriteValueLength(*activePeripheral_, type);
    // The limit is capped at 1,048,576 before the cast, so it fits an int whatever the link
    // reports.
    auto packets = BLEMIDIPacketCodec::packets(bytes, static_cast<int>(std::min<size_t>(limit, 1 << 20)),
                                               BLEMIDIPacketCodec::currentTimestamp());
    // Nothing to transmit counts as success, and is reported at once even if earlier messages are
    // still queued.
    if (packets.empty()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto request = std::make_shared<WriteRequest>();
    request->packets.assign(std::make_move_iterator(packets.begin()), std::make_move_iterator(packets.end()));
    request->completion = std::move(completion);
    writeRequests_.push_back(std::move(request));
    pumpWrites();
}

// Moves the queue on as far as the link allows, and is harmless to call at any time because it
// returns when there is nothing to do or a response is outstanding.
void BLEMIDIAutoConnector::pumpWrites()
{
    if (!isDirectMIDIReady_ || !activePeripheral_ || !midiCharacteristic_ || waitingForWriteResponse_ ||
        central_->peripheralState(*activePeripheral_) != BlePeripheralState::connected)
        return;
    // A partly sent message stays active between calls and is resumed first, so packets of two
    // messages are never mixed.
    if (!activeWriteRequest_) {
        if (writeRequests_.empty())
            return;
        activeWriteRequest_ = writeRequests_.front();
        writeRequests_.pop_front();
    }
    auto& packets = activeWriteRequest_->packets;
    // Reached after the response to the last packet. Two packets with response go write, response,
    // write, response, and the next call finds the list empty and reports success.
    if (packets.empty()) {
        finishActiveWrite(std::nullopt);
        return;
    }
    const std::string identifier = *activePeripheral_;
    if (midiCharacteristic_->canWriteWithoutResponse) {
        // As many packets as the link takes now; the ready report continues the rest.
        while (!packets.empty() && central_->canSendWriteWithoutResponse(identifier)) {
            std::vector<uint8_t> packet = std::move(packets.front());
            packets.pop_front();
            central_->writeValue(identifier, midiCharacteristicUUID, packet, BleWriteType::withoutResponse);
        }
        if (packets.empty())
            finishActiveWrite(std::nullopt);
        return;
    }
    if (midiCharacteristic_->canWrite) {
        std::vector<uint8_t> packet = std::move(packets.front());
        packets.pop_front();
        // Set before the write, so that a response delivered from inside writeValue is not
        // ignored.
        waitingForWriteResponse_ = true;
        central_->writeValue(identifier, midiCharacteristicUUID, packet, BleWriteType::withResponse);
        return;
    }
    finishActiveWrite(BLEMIDIDirectError::unavailable());
}

void BLEMIDIAutoConnector::peripheralDidWriteValue(const std::string& /*identifier*/,
                                                   const std::string& characteristicUUID,
                                                   const std::optional<BleError>& error)
{
    if (!isMIDICharacteristic(characteristicUUID) || !waitingForWriteResponse_)
        return;
    // Must be cleared first, because pumpWrites returns while it is set. On an error the rest of
    // this message is dropped and the queue goes on with the next one.
    waitingForWriteResponse_ = false;
    if (error)
        finishActiveWrite(BLEMIDIDirectError::writeFailed(error->description()));
    else
        pumpWrites();
}

void BLEMIDIAutoConnector::peripheralIsReadyToSendWriteWithoutResponse(const std::string& /*identifier*/)
{
    pumpWrites();
}

void BLEMIDIAutoConnector::finishActiveWrite(const std::optional<BLEMIDIDirectError>& result)
{
    // The completion is moved out and the active request cleared before it is called. It may call
    // sendDirect, which must find no trace of the finished message.
    BLEMIDIDirectCompletion completion = activeWriteRequest_ ? std::move(activeWriteRequest_->completion) : nullptr;
    activeWriteRequest_.reset();
    waitingForWriteResponse_ = false;
    if (completion)
        completion(result);
    pumpWrites();
}

// Collects the completions and empties the queue before calling any of them, so a completion that
// sends again cannot alter the list being walked. The active message is told first, then the
// queued ones in order.
void BLEMIDIAutoConnector::failPendingWrites(const BLEMIDIDirectError& error)
{
    std::vector<BLEMIDIDirectCompletion> completions;
    if (activeWriteRequest_ && activeWriteRequest_->completion)
        completions.push_back(std::move(activeWriteRequest_->completion));
    activeWriteRequest_.reset();
    waitingForWriteResponse_ = false;
    for (auto& request : writeRequests_)
        if (request->completion)
            completions.push_back(std::move(request->completion));
    writeRequests_.clear();
    for (auto& completion : completions)
        completion(error);
}

void BLEMIDIAutoConnector::releaseDirectRoute()
{
    if (!isDirectMIDIReady_ || !activePeripheral_)
        return;
    const std::string identifier = *activePeripheral_;
    handedOffIdentifiers_.insert(identifier); // its disconnection report starts no search
    directReadinessToken_ = UUID::random();
    // Cleared before the pending sends are failed, so a completion that tries to send again gets
    // unavailable and is not queued on a route that is ending.
    isDirectMIDIReady_ = false;
    receiveDecoder_.reset();
    failPendingWrites(BLEMIDIDirectError::disconnected());
    // The ALSA port that takes over lives on the same link: stop reading, keep the link.
    central_->releaseConnection(identifier);
    activePeripheral_.reset();
    midiCharacteristic_.reset();
}

} // namespace ostrel
