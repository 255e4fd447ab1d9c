#include "editor/session/EditorSession.h"

#include "editor/session/PCMLibraryPreset.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

// One register write: the effect as a Single Effect Dump addressed to an R0/R1 slot. The device
// acknowledges nothing it accepts and answers a dump it refuses with a Failure, so a write counts
// as stored only after a quiet period that follows the confirmed send. The PCM 90 addressing goes
// first (a VOR 91 takes it too); the native form only after a Failure to it.

namespace ostrel {
namespace {

std::string registerSlotText(uint8_t bank, uint8_t program)
{
    return fmt::format("R{} {}.{}", bank - 9, program / 10, program % 10);
}

// The first queued rename, unless another register write is under way: its end comes back here.
void startQueuedRegisterRename(EditorSession& session)
{
    auto& l = session.library;
    if (l.queuedRegisterRenames.empty() || l.pendingRegisterWriteToken)
        return;
    const QueuedRegisterRename next = l.queuedRegisterRenames.front();
    l.queuedRegisterRenames.erase(l.queuedRegisterRenames.begin());
    session.renameRegisterPreset(next.preset, next.name);
}

} // namespace

void EditorSession::sendLibrarySysEx(std::vector<uint8_t> message, const std::string& label,
                                     std::function<void(const std::string&)> failure, std::function<void()> success)
{
    if (commands.offlineMode) {
        log("Offline mode: " + label + " was not sent");
        return;
    }
    const size_t count = message.size();
    transport->send(std::move(message), [weak = weak_from_this(), label, count, failure = std::move(failure),
                                         success = std::move(success)](const MIDISendResult& result) {
        auto self = weak.lock();
        if (!self)
            return;
        if (result.failed()) {
            const std::string description = result.errorDescription();
            self->setErrorText(description);
            self->log("Send failed: " + description);
            if (failure)
                failure(description);
            return;
        }
        self->log(fmt::format("Sent {} ({} bytes)", label, count));
        if (success)
            success();
    });
}

void EditorSession::writeCompleteEffectToRegister(const PCMEffect& effect, uint8_t registerBank, uint8_t program,
                                                  const std::string& name, std::function<void()> completion,
                                                  std::function<void(const std::string&)> failure)
{
    auto& l = library;
    // A second write would silently void the first one's confirmation while the device may still
    // take its dump; whoever waits for the first would never hear of it.
    if (l.pendingRegisterWriteToken)
        throw std::runtime_error("Another register write is still waiting for its confirmation. Try again when it "
                                 "has finished.");
    PCMEffect named = effect;
    named.name = name;
    const int id = deviceID();
    auto compatible = PCM91SysEx::singleEffectDump(named, id, PCMProductID::pcm90, registerBank - 4, program);
    auto native = PCM91SysEx::singleEffectDump(named, id, PCMProductID::pcm91, registerBank, program);

    const UUID token = makeToken();
    l.pendingRegisterWriteToken = token;
    l.pendingRegisterWriteAttempt = 0;
    l.pendingRegisterWriteFallback = std::move(native);
    l.pendingRegisterWriteCompletion = std::move(completion);
    l.pendingRegisterWriteFailure = std::move(failure);
    l.pendingRegisterWriteDescription = registerSlotText(registerBank, program);
    l.pendingRegisterWriteIsOut = false;
    setReadStatus("Writing complete effect to " + l.pendingRegisterWriteDescription + "…");
    stopMetadataForUnkeyedRequest();
    if (!holdForQuietMetadataReplies(
            "Register write", token,
            [token](const EditorSession& session) { return session.library.pendingRegisterWriteToken == token; },
            [token, compatible](EditorSession& session) { session.sendRegisterWrite(compatible, token, 0); }))
        sendRegisterWrite(compatible, token, 0);
}

void EditorSession::sendRegisterWrite(const std::vector<uint8_t>& message, const UUID& writeToken, int attempt)
{
    auto& l = library;
    if (l.pendingRegisterWriteToken != writeToken)
        return;
    l.pendingRegisterWriteAttempt = attempt;
    l.pendingRegisterWriteSendConfirmed = false;
    l.pendingRegisterWriteIsOut = true;
    const std::string label = "Write " + l.pendingRegisterWriteDescription + " · " +
                              (attempt == 0 ? "PCM 90-compatible" : "VOR 91-native");
    if (commands.offlineMode) {
        // Nothing goes out offline, so nothing could ever confirm or refuse this write.
        log("Offline mode: " + label + " was not sent");
        registerWriteFailed("Offline mode is on; the register write was not sent.", writeToken);
        return;
    }
    sendLibrarySysEx(
        message, label,
        [weak = weak_from_this(), writeToken](const std::string& error) {
            if (auto self = weak.lock())
                self->registerWriteFailed(error, writeToken);
        },
        [weak = weak_from_this(), writeToken, attempt] {
            if (auto self = weak.lock())
                self->scheduleRegisterWriteConfirmation(writeToken, attempt);
        });
    mainQueue().asyncAfter(timings.verboseModeCommandTimeout, [weak = weak_from_this(), writeToken, attempt] {
        if (auto self = weak.lock())
            self->registerWriteSendUnconfirmed(writeToken, attempt);
    });
}

void EditorSession::scheduleRegisterWriteConfirmation(const UUID& writeToken, int attempt)
{
    auto& l = library;
    if (l.pendingRegisterWriteToken == writeToken && l.pendingRegisterWriteAttempt == attempt)
        l.pendingRegisterWriteSendConfirmed = true;
    mainQueue().asyncAfter(timings.registerWriteConfirmationDelay, [weak = weak_from_this(), writeToken, attempt] {
        if (auto self = weak.lock())
            self->confirmRegisterWriteAfterQuietPeriod(writeToken, attempt);
    });
}

void EditorSession::confirmRegisterWriteAfterQuietPeriod(const UUID& writeToken, int attempt)
{
    auto& l = library;
    if (l.pendingRegisterWriteToken != writeToken || l.pendingRegisterWriteAttempt != attempt)
        return;
    const auto completion = std::move(l.pendingRegisterWriteCompletion);
    const std::string description = l.pendingRegisterWriteDescription;
    clearPendingRegisterWrite();
    setReadStatus("Wrote complete effect to " + description + ".");
    log(fmt::format("Wrote complete effect to {}; no Failure within {} s", description,
                    timings.registerWriteConfirmationDelay));
    if (completion)
        completion();
}

void EditorSession::registerWriteFailed(const std::string& error, const UUID& writeToken)
{
    auto& l = library;
    if (l.pendingRegisterWriteToken != writeToken)
        return;
    const auto failure = std::move(l.pendingRegisterWriteFailure);
    clearPendingRegisterWrite();
    setErrorText(error);
    if (failure)
        failure(error);
}


void EditorSession::registerWriteSendUnconfirmed(const UUID& writeToken, int attempt)
{
    auto& l = library;
    if (l.pendingRegisterWriteToken != writeToken || l.pendingRegisterWriteAttempt != attempt ||
        l.pendingRegisterWriteSendConfirmed)
        return;
    // Without the send's confirmation the quiet period never starts: the write is not stored.
    const std::string error = fmt::format("MIDI output did not confirm the write to {} within {:.2f} s; it was not "
                                          "reported as stored.",
                                          l.pendingRegisterWriteDescription, timings.verboseModeCommandTimeout);
    log("Register write send was not confirmed: " + l.pendingRegisterWriteDescription);
    registerWriteFailed(error, writeToken);
}

void EditorSession::clearPendingRegisterWrite()
{
    auto& l = library;
    l.pendingRegisterWriteToken.reset();
    l.pendingRegisterWriteFallback.reset();
    l.pendingRegisterWriteCompletion = nullptr;
    l.pendingRegisterWriteFailure = nullptr;
    l.pendingRegisterWriteDescription.clear();
    l.pendingRegisterWriteSendConfirmed = false;
    l.pendingRegisterWriteIsOut = false;
    resumeMetadataAfterUnkeyedRequest();
    // Renames wait for the register write in progress, whatever it is. Once it has ended,
    // confirmed or refused, and its own continuation has run, the first queued rename goes; a
    // refused rename empties the queue first.
    if (!l.queuedRegisterRenames.empty())
        asyncOnMain([](EditorSession& session) { startQueuedRegisterRename(session); });
}

void EditorSession::writeRegister(const PCMEffect& effect, const PCMLibraryPreset& preset, const std::string& name)
{
    const auto completion = [weak = weak_from_this(), preset, name] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& l = self->library;
        const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
        const PCMLibraryPreset renamed{preset.bank, preset.program, name, preset.algorithmName};
        self->libraryScans_.presets().modify([&](auto& presets) {
            auto it = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
                return p.bank == preset.bank && p.program == preset.program;
            });
            if (it != presets.end())
                *it = renamed;
        });
        if (auto it = l.bankDumpEffects.find(preset.id()); it != l.bankDumpEffects.end()) {
            it->second.name = name;
            self->mirrorWrittenRegisterEffect(preset.bank, preset.program, it->second);
        }
        if (const auto& loaded = self->loadedLibraryPreset(); loaded && loaded->id() == preset.id())
            self->setLoadedLibraryPreset(renamed);
        self->libraryScans_.status().setIfChanged("Renamed " + label + " to " + name);
        self->setReadStatus("Renamed " + label + " to " + name + " in PCM.");
    };
    const auto failure = [weak = weak_from_this()](const std::string&) {
        if (auto self = weak.lock())
            self->library.queuedRegisterRenames.clear();
    };
    writeCompleteEffectToRegister(effect, preset.bank, preset.program, name, completion, failure);
}

} // namespace ostrel
