/*
 * Puts a whole effect into the device's Current Edit Buffer, either as the user's Send or as a
 * restore that picks its product formats by what is known of the route, and also sends a display
 * text to try the MIDI output. A Send may take two stages: a program selection when the base
 * preset is not the one the device shows, then, after a settle delay, the dump of the effect
 * loaded at that moment. The restore builds its messages up front and walks them by index.
 * Callbacks hold the session weakly, so once it is gone a restore ends without calling its
 * completion.
 */
#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

// Bank and program 127 address the Current Edit Buffer.
constexpr int editBuffer = 127;

// Gives at least two uppercase hex digits without a prefix, so 10 reads "0A"; the log lines put 0x
// in front themselves.
std::string productByteText(PCMProductID product)
{
    return fmt::format("{:02X}", rawValue(product));
}

} // namespace

void EditorSession::performReportingFailure(const std::string& label, const std::function<void()>& operation)
{
    logOperationFailure(label, operation);
}

void EditorSession::sendToPCM()
{
    if (commands.offlineMode) {
        setReadStatus("Offline mode: Send is off. Switch Offline off to send the sound to the PCM.");
        return;
    }
    if (!canStartOperation("Send to PCM"))
        return;
    // Without an effect this stays empty, so the recall is skipped and the upload at the end
    // returns without sending.
    std::optional<PCMLibraryPreset> base;
    if (effect())
        base = loadedLibraryPreset() ? loadedLibraryPreset() : activeFactoryBasePreset();
    const auto& device = identity.currentDevicePreset;
    // Bank and program must both match. With no known device preset this is false, and the recall
    // then depends on an offline sound still awaiting its send.
    const bool deviceShowsBase = base && device && device->bank == base->bank && device->program == base->program;
    // The device first recalls the sound's program, so its display shows the same number.
    if (base && !deviceShowsBase && (device || commands.offlineSoundAwaitsSend)) {
        // When no wire bank comes back, the recall is left out and the sound goes straight to the
        // edit buffer below.
        if (const auto wireBank = wireBankForProgramChange(base->bank, base->program, "Send to PCM")) {
            const std::string slot = PCMLibraryPreset::locationLabel(base->bank, base->program);
            log("Send to PCM: recalling " + slot + " " + base->name + " first, so the PCM shows the same number");
            setReadStatus("Send · selecting " + slot + ", then sending the sound…");
            // Raised before the selection goes out. The upload's callback reports the arrival
            // through soundReachedDevice, while a failed selection returns without touching the
            // flag here.
            offline_.setSoundAwaitsSend(true);
            // The preset is copied into the callback, because the local optional may be gone by
            // the time the send completes.
            sendProgramSelection(*wireBank, base->program, midiChannel(),
                                 [weak = weak_from_this(), base = *base](const MIDISendResult& result) {
                                     if (auto self = weak.lock())
                                         self->sendToPCMAfterProgramSelection(result, base);
                                 });
            return;
        }
    }
    performReportingFailure("Send Current Edit Buffer", [this] { uploadCurrentEditBuffer(); });
}

void EditorSession::sendToPCMAfterProgramSelection(const MIDISendResult& result, const PCMLibraryPreset& base)
{
    if (result.failed()) {
        setErrorText("Send to PCM: the PCM did not take " + PCMLibraryPreset::locationLabel(base.bank, base.program) +
                     " (" + result.errorDescription() + "). The sound stays in the editor.");
        return;
    }
    // Recorded once the selection was sent, so a further Send of the same base finds the device
    // showing it and skips the recall.
    identity.currentDevicePreset = base;
    // A negative setting counts as no delay: -0.2 becomes 0. The effect is read after the wait, so
    // edits made meanwhile are part of the dump.
    mainQueue().asyncAfter(std::max(timings.programChangeWriteSettle, 0.0), [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->performReportingFailure("Send Current Edit Buffer", [&] { self->uploadCurrentEditBuffer(); });
    });
}

void EditorSession::uploadCurrentEditBuffer()
{
    const auto& current = effect();
    if (!current)
        return;
    auto message = PCM91SysEx::singleEffectDump(*current, deviceID(), wireProduct(), editBuffer, editBuffer);
    // The dirty mark is cleared in the callback and not here, so the sound counts as unsent until
    // then.
    sendSysEx(std::move(message), "Upload Current Edit Buffer", [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->setIsDirty(false);
        self->offline_.soundReachedDevice();
    });
}

// The return value says whether sending was started; the completion says whether at least one
// format was sent. When this returns false, the completion has already run with false, before the
// caller gets control back.
bool EditorSession::sendCurrentEditBufferForRoute(const PCMEffect& effect, const std::string& label,
                                                  std::function<void(bool)> completion)
{
    // A product proof holds for the route it was made on. Once another route is selected the keys
    // differ and the route counts as unconfirmed.
    const auto& proof = routeProof.confirmedLiveProductForCreativeRandom;
    const bool confirmed = proof && routeProof.creativeRandomProductProofRouteKey == selectedRouteKey();
    std::vector<PCMProductID> products;
    // Algorithms up to 4 can go out in either format. Algorithm 3 gives one message on a proven
    // route and two on an unproven one, PCM 91 first; algorithm 5 on a route proven as PCM 90 is
    // refused before anything is sent.
    if (effect.algorithmID <= 4) {
        if (confirmed) {
            products = {*proof};
        } else {
            products = {PCMProductID::pcm91, PCMProductID::pcm90};
            setReadStatus(label + " · sending both safe Current Edit Buffer formats for the unconfirmed route.");
        }
    } else if (confirmed && *proof == PCMProductID::pcm90) {
        setReadStatus(label + " restored locally; the proven PCM 90 route cannot accept this PCM91-only algorithm.");
        setErrorText("The connected route answered as PCM 90, so the editor did not claim that its PCM91-only Current "
                     "Edit Buffer was restored in hardware.");
        if (completion)
            completion(false);
        return false;
    } else {
        products = {PCMProductID::pcm91};
        if (!confirmed)
            setReadStatus(label + " · sending PCM91-only Current Edit Buffer; this fresh route is not yet "
                                  "product-confirmed.");
    }
    // All formats are encoded before the first one leaves, so an exception while encoding the
    // second cannot leave a half-done restore. The list is shared because the send callbacks
    // outlive this call.
    std::shared_ptr<const CurrentEditBufferMessages> messages;
    try {
        messages = std::make_shared<const CurrentEditBufferMessages>(currentEditBufferMessages(products, effect));
    } catch (const std::exception& error) {
        setErrorText(label + ": " + error.what());
        if (completion)
            completion(false);
        return false;
    }
    // One window of a second, opened before the first send and not renewed between the formats
    // here.
    reading.ignoreHardwareFeedbackUntil = mainQueue().now() + 1.0;
    sendCurrentEditBufferFormat(0, false, std::move(messages), std::move(completion), label);
    return true;
}

EditorSession::CurrentEditBufferMessages
EditorSession::currentEditBufferMessages(const std::vector<PCMProductID>& products, const PCMEffect& effect) const
{
    CurrentEditBufferMessages messages;
    // The order of the products is the order of sending; each product stays beside its message for
    // the log lines.
    for (const auto product : products)
        messages.emplace_back(PCM91SysEx::singleEffectDump(effect, deviceID(), product, editBuffer, editBuffer),
                              product);
    return messages;
}

void EditorSession::sendCurrentEditBufferFormat(size_t index, bool anySent,
                                                std::shared_ptr<const CurrentEditBufferMessages> messages,
                                                std::function<void(bool)> completion, const std::string& label)
{
    // Ends the walk: with two formats this is reached at index 2. An empty list would complete at
    // once with false.
    if (index >= messages->size()) {
        if (completion)
            completion(anySent);
        return;
    }
    // Each format goes out only after the one before it has left.
    transport->send((*messages)[index].first, [weak = weak_from_this(), index, anySent, messages, completion,
                                               label](const MIDISendResult& result) {
        if (auto self = weak.lock())
            self->currentEditBufferFormatDidComplete(result, index, anySent, messages, completion, label);
    });
}

void EditorSession::currentEditBufferFormatDidComplete(const MIDISendResult& result, size_t index, bool anySent,
                                                       std::shared_ptr<const CurrentEditBufferMessages> messages,
                                                       std::function<void(bool)> completion, const std::string& label)
{
    const auto& [message, product] = (*messages)[index];
    // One success is enough for anySent, and a later failure does not take it back.
    if (result.succeeded()) {
        log(fmt::format("Sent {} · product 0x{} ({} bytes)", label, productByteText(product), message.size()));
        anySent = true;
    } else {
        // A failure does not stop the walk. With two formats, one at index 0 is just logged, while
        // one at index 1 also sets the error text.
        log(label + " product 0x" + productByteText(product) + " send failed: " + result.errorDescription());
        if (index + 1 == messages->size())
            setErrorText(label + ": " + result.errorDescription());
    }
    sendCurrentEditBufferFormat(index + 1, anySent, std::move(messages), std::move(completion), label);
}

void EditorSession::sendMIDIOutputTest()
{
    const PCMProductID first = sourceProduct();
    // An exception from this first test reaches the caller. The delayed one runs from the queue,
    // where that caller is gone, so it goes through performReportingFailure.
    sendDisplayTest(first);
    const PCMProductID other = first == PCMProductID::pcm91 ? PCMProductID::pcm90 : PCMProductID::pcm91;
    // Whichever model is connected answers only to its own product byte.
    mainQueue().asyncAfter(0.5, [weak = weak_from_this(), other] {
        if (auto self = weak.lock())
            self->performReportingFailure("Alternate MIDI Output test", [&] { self->sendDisplayTest(other); });
    });
}

void EditorSession::sendDisplayTest(PCMProductID product)
{
    auto message = PCM91SysEx::displayMessage(deviceID(), product, "CANTOREL", "MIDI OUTPUT OK");
    sendSysEx(std::move(message), "Display test (product " + productByteText(product) + ")");
}

} // namespace ostrel
