/*
 * Encodes the editor's sound, or a short display text, as SysEx messages and hands them to the
 * device link, reporting the outcome through logs, errors and callbacks. The sends meet in
 * transmit, which reduces the link's result to an optional error; send wraps it with the Offline
 * check and logging, while sendFormat chains one format to the next for a restore. Send to PCM is
 * asynchronous: a recall and a settle delay can precede the upload, and the callbacks hold this
 * object, so it has to outlive them.
 */
#include "editor/session/live/SoundUploads.h"

#include "editor/session/core/ReportingFailure.h"
#include "editor/session/live/LiveHost.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace ostrel {
namespace {

// Bank and program 127 address the Current Edit Buffer.
constexpr int editBuffer = 127;

std::string productByteText(PCMProductID product)
{
    return fmt::format("{:02X}", rawValue(product));
}

} // namespace

SoundUploads::SoundUploads(SessionContext& context, DeviceLink& link, LiveHost& host)
    : context_(context), link_(link), host_(host)
{
}

// In Offline mode neither callback runs, so a caller cannot count on hearing back.
void SoundUploads::send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                        std::function<void(const std::string& error)> failed)
{
    if (link_.isOffline()) {
        context_.log("Offline mode: " + label + " was not sent");
        return;
    }
    // The size is read before the message is moved away, because the log line is written later.
    const size_t length = message.size();
    transmit(std::move(message), [this, label, length, sent = std::move(sent),
                                  failed = std::move(failed)](const std::optional<std::string>& error) {
        if (!error) {
            context_.log(fmt::format("Sent {} ({} bytes)", label, length));
            if (sent)
                sent();
            return;
        }
        context_.showError(*error);
        context_.log("Send failed: " + *error);
        if (failed)
            failed(*error);
    });
}

void SoundUploads::transmit(std::vector<uint8_t> message,
                            std::function<void(const std::optional<std::string>& error)> done)
{
    link_.send(std::move(message), [done = std::move(done)](const MIDISendResult& result) {
        done(result.succeeded() ? std::nullopt : std::optional(result.errorDescription()));
    });
}

void SoundUploads::sendToDevice()
{
    if (link_.isOffline()) {
        context_.showStatus("Offline mode: Send is off. Switch Offline off to send the sound to the PCM.");
        return;
    }
    if (!context_.canStartOperation("Send to PCM"))
        return;
    // Without a sound, base stays empty, which rules out a recall, and uploadEditBuffer then
    // returns without sending.
    std::optional<PCMLibraryPreset> base;
    if (context_.effect())
        base = host_.soundPreset();
    const auto& device = link_.devicePreset();
    // Bank and program decide, not the name. With the sound at bank 1, program 5 and the device at
    // bank 1, program 6, the program is recalled first; with both at program 5 the buffer goes out
    // directly. If the device's preset is unknown, a recall also needs the awaiting-send mark.
    const bool deviceShowsBase = base && device && device->bank == base->bank && device->program == base->program;
    // The device first recalls the sound's program, so its display shows the same number.
    if (base && !deviceShowsBase && (device || link_.offlineSoundAwaitsSend())) {
        // Without a wire bank there is no recall, and control falls through to the direct upload
        // below.
        if (const auto wireBank = link_.wireBank(base->bank, base->program, "Send to PCM")) {
            const std::string slot = PCMLibraryPreset::locationLabel(base->bank, base->program);
            context_.log("Send to PCM: recalling " + slot + " " + base->name +
                         " first, so the PCM shows the same number");
            context_.showStatus("Send · selecting " + slot + ", then sending the sound…");
            // Set before the recall, so that while the mark stands, a Send repeated after a failed
            // recall tries it again even if the device's preset is unknown.
            link_.setOfflineSoundAwaitsSend(true);
            link_.selectProgram(
                *wireBank, base->program,
                [this, base = *base](const std::optional<std::string>& error) { afterProgramSelection(error, base); });
            return;
        }
    }
    reportingFailure(context_, "Send Current Edit Buffer", [this] { uploadEditBuffer(); });
}

void SoundUploads::afterProgramSelection(const std::optional<std::string>& error, const PCMLibraryPreset& base)
{
    if (error) {
        context_.showError("Send to PCM: the PCM did not take " +
                           PCMLibraryPreset::locationLabel(base.bank, base.program) + " (" + *error +
                           "). The sound stays in the editor.");
        return;
    }
    link_.setDevicePreset(base);
    // The upload reads the editor's sound when the delay ends, so edits made meanwhile are part of
    // it. A negative settle time counts as zero.
    context_.after(std::max(context_.timings().programChangeWriteSettle, 0.0),
                   [this] { reportingFailure(context_, "Send Current Edit Buffer", [this] { uploadEditBuffer(); }); });
}

void SoundUploads::uploadEditBuffer()
{
    const auto& current = context_.effect();
    if (!current)
        return;
    // An exception from encoding leaves this method, which is why the calls inside this class go
    // through reportingFailure.
    auto message =
        PCM91SysEx::singleEffectDump(*current, context_.deviceID(), link_.wireProduct(), editBuffer, editBuffer);
    send(std::move(message), "Upload Current Edit Buffer", [this] { host_.soundReachedDevice(); });
}

bool SoundUploads::sendEditBufferForRoute(const PCMEffect& sound, const std::string& label,
                                          std::function<void(bool)> completion)
{
    // Algorithm 4 on an unproven route yields two messages, PCM 91 first; with proof, just the
    // proven format. Algorithm 5 yields one PCM 91 message, or a refusal when the route has proven
    // to be a PCM 90.
    const auto proof = link_.provenProduct();
    std::vector<PCMProductID> products;
    if (sound.algorithmID <= 4) {
        if (proof) {
            products = {*proof};
        } else {
            products = {PCMProductID::pcm91, PCMProductID::pcm90};
            context_.showStatus(label + " · sending both safe Current Edit Buffer formats for the unconfirmed route.");
        }
    } else if (proof == PCMProductID::pcm90) {
        context_.showStatus(label + " restored locally; the proven PCM 90 route cannot accept this PCM91-only "
                                    "algorithm.");
        context_.showError("The connected route answered as PCM 90, so the editor did not claim that its PCM91-only "
                           "Current Edit Buffer was restored in hardware.");
        if (completion)
            completion(false);
        return false;
    } else {
        products = {PCMProductID::pcm91};
        if (!proof)
            context_.showStatus(label + " · sending PCM91-only Current Edit Buffer; this fresh route is not yet "
                                        "product-confirmed.");
    }
    // Encoding is finished before the first send: if the second format cannot be encoded, the
    // first does not go out either. Shared ownership keeps the messages alive across the
    // callbacks.
    auto formats = std::make_shared<Formats>();
    try {
        for (const auto product : products)
            formats->emplace_back(
                PCM91SysEx::singleEffectDump(sound, context_.deviceID(), product, editBuffer, editBuffer), product);
    } catch (const std::exception& error) {
        context_.showError(label + ": " + error.what());
        if (completion)
            completion(false);
        return false;
    }
    // The guard starts before the first message and is set once for the series, so a second format
    // does not lengthen it.
    link_.ignoreHardwareFeedbackUntil(context_.now() + EditorSessionPacing::soundUploadFeedbackGuard);
    sendFormat(0, false, std::move(formats), std::move(completion), label);
    // True means that sending has started; whether a format got out is what completion reports.
    return true;
}

// Steps through the formats by calling itself from the send callback. A failure does not end the
// series: if format 0 fails and format 1 leaves, completion gets true and the failure is merely
// logged. A failure of the last format is also shown, even if an earlier one got out.
void SoundUploads::sendFormat(size_t index, bool anySent, std::shared_ptr<const Formats> formats,
                              std::function<void(bool)> completion, const std::string& label)
{
    if (index >= formats->size()) {
        if (completion)
            completion(anySent);
        return;
    }
    // Each format goes out only after the one before it has left.
    transmit((*formats)[index].first, [this, index, anySent, formats, completion,
                                       label](const std::optional<std::string>& error) mutable {
        // These names refer into the shared list, so they are used before formats is moved into
        // the next step.
        const auto& [message, product] = (*formats)[index];
        if (!error) {
            context_.log(
                fmt::format("Sent {} · product 0x{} ({} bytes)", label, productByteText(product), message.size()));
            anySent = true;
        } else {
            context_.log(label + " product 0x" + productByteText(product) + " send failed: " + *error);
            if (index + 1 == formats->size())
                context_.showError(label + ": " + *error);
        }
        sendFormat(index + 1, anySent, std::move(formats), std::move(completion), label);
    });
}

void SoundUploads::sendOutputTest()
{
    // Read once, so the second test goes to the counterpart of this product even if the source
    // product changes during the delay. It goes out whether or not the first one succeeded.
    const PCMProductID first = context_.sourceProduct();
    sendDisplayTest(first);
    const PCMProductID other = first == PCMProductID::pcm91 ? PCMProductID::pcm90 : PCMProductID::pcm91;
    // Whichever model is connected answers only to its own product byte.
    context_.after(EditorSessionPacing::outputTestAlternateProductDelay, [this, other] {
        reportingFailure(context_, "Alternate MIDI Output test", [&] { sendDisplayTest(other); });
    });
}

void SoundUploads::sendDisplayTest(PCMProductID product)
{
    auto message = PCM91SysEx::displayMessage(context_.deviceID(), product, "CANTOREL", "MIDI OUTPUT OK");
    send(std::move(message), "Display test (product " + productByteText(product) + ")");
}

} // namespace ostrel
