/*
 * Brings one Library slot into the editor from the offline register, from a cached bank dump, or
 * by a request to the device. A device load is keyed by a token: each later step carries the token
 * it started with and does nothing once `token_` has moved on, so a replaced load leaves no timer
 * or callback to cancel. Such a load runs from `load` through `request`, and ends in `fail` or
 * when an outside caller closes it. The token and the awaited buffer are separate states: `close`
 * ends only the first, `end` both.
 */
#include "editor/session/library/LibraryPresetLoads.h"

#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace ostrel {

LibraryPresetLoads::LibraryPresetLoads(SessionContext& context, DeviceLink& link, LibraryHost& host,
                                       RegisterNameProbes& probes, const RegisterBankCache& bankCache)
    : context_(context), link_(link), host_(host), probes_(probes), bankCache_(bankCache)
{
}

void LibraryPresetLoads::exchangeToken(std::optional<UUID> token)
{
    // The new token is in place before the link is called, so `releaseVerboseMode` gets both the
    // load that ended and the one that follows it.
    const std::optional<UUID> retired = std::exchange(token_, std::move(token));
    link_.releaseVerboseMode(retired, token_);
    // Covers closing while idle, where both are empty and there is nothing to reset.
    if (retired == token_)
        return;
    // Only a change from a load to idle is reported here; a load replaced by another one is not.
    if (retired && !token_)
        link_.unkeyedRequestEnded();
    // Both belong to the old load. After this `sentToken_` is either empty or equal to `token_`,
    // which is how a reply can be told from one before the request went out.
    sentToken_.reset();
    route_.reset();
}

void LibraryPresetLoads::load(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    if (link_.isOffline()) {
        link_.openOfflinePreset(preset, std::move(completion));
        return;
    }
    // When a probe is started, this call ends here and the callback runs `load` again from the top
    // with the probed preset. The completion is copied into it, because it is still needed below
    // when no probe starts.
    if (probes_.probe(preset, [this, completion](const PCMLibraryPreset& probed) { load(probed, completion); }))
        return;
    if (!context_.canStartOperation("loading a Library preset"))
        return;
    host_.setAsideCreativeWork();
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    host_.retireStartupRead("the user chose " + label + " " + preset.name + " from Library", true);
    host_.supersedePresetOperations();

    // A cached slot completes before `load` returns. The destination is checked only after this,
    // so such a slot opens with no MIDI output selected.
    if (const auto dumped = bankCache_.dumpedEffect(preset.id())) {
        openDumped(preset, *dumped);
        if (completion)
            completion();
        return;
    }

    if (!link_.selectedDestination())
        return;
    host_.quietDeviceForLoad();
    // Clamped before narrowing: a Device ID of 300 becomes 255, where a bare cast would wrap it to
    // 44.
    const auto id = uint8_t(std::clamp(context_.deviceID(), 0, 255));
    std::vector<uint8_t> message;
    // Built before this load takes its token, so a failure here leaves no token or awaited buffer
    // to undo.
    try {
        message = PCM91SysEx::requestEffect(id, PCMProductID::pcm91, preset.bank, preset.program);
    } catch (const std::exception& error) {
        context_.showStatus("Could not build the request for " + label + ".");
        context_.showError(error.what());
        return;
    }
    const UUID token = context_.makeToken();
    // The token must be current before verbose mode is suppressed, since `request` drops a
    // callback whose token is not `token_`.
    exchangeToken(token);
    awaitBuffer(preset, std::move(completion));
    context_.showStatus("Loading " + label + " " + preset.name + "…");
    const VerboseSuppressionRoute route{PCMProductID::pcm91, id, link_.selectedSource(), link_.selectedDestination()};
    link_.suppressVerboseMode(
        token, route,
        onVerboseModeRoute([this, token, preset, message](const std::optional<VerboseSuppressionRoute>& ready,
                                                          const std::string& error) {
            request(token, preset, message, ready, error, true);
        }));
}

void LibraryPresetLoads::awaitBuffer(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    // Replaces whatever was awaited before; an earlier completion is dropped uncalled.
    awaitedPreset_ = preset;
    awaitedCompletion_ = std::move(completion);
    awaitsBuffer_ = true;
}

void LibraryPresetLoads::dropAwaitedBuffer()
{
    awaitsBuffer_ = false;
    awaitedCompletion_ = nullptr;
    awaitedPreset_.reset();
}

void LibraryPresetLoads::end()
{
    close();
    dropAwaitedBuffer();
}

void LibraryPresetLoads::supersede()
{
    // With no request in flight this stays silent and leaves a buffer awaited by another read
    // alone.
    if (!token_)
        return;
    end();
    context_.showStatus("The previous Library preset request was superseded by a newer PCM read.");
}

void LibraryPresetLoads::openDumped(const PCMLibraryPreset& preset, const PCMEffect& dumped)
{
    awaitedPreset_.reset();
    host_.takeDumpedSound(preset, dumped);
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    context_.showStatus("Loaded " + label + " " + preset.name +
                        " from the received bank dump · edits stay in the editor until Send to PCM.");
    context_.log("Opened " + label + " from cached bank dump");
    host_.describeDumpedSound(dumped);
}

void LibraryPresetLoads::loadForEditing(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    if (link_.isOffline()) {
        link_.openOfflinePreset(preset, std::move(completion));
        return;
    }
    if (probes_.probe(preset,
                      [this, completion](const PCMLibraryPreset& probed) { loadForEditing(probed, completion); }))
        return;
    if (!context_.canStartOperation("loading a preset for editing"))
        return;
    host_.setAsideCreativeWork();
    const std::string slot = PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " " + preset.name;
    // The status line appears only if a start-up read was really retired.
    if (host_.retireStartupRead("the user chose " + slot + " from Library", false))
        context_.showStatus("Startup Read PCM stopped · loading " + slot + " now…");
    host_.beginEditingLoad(preset, std::move(completion));
}

void LibraryPresetLoads::request(const UUID& token, const PCMLibraryPreset& preset, const std::vector<uint8_t>& message,
                                 const std::optional<VerboseSuppressionRoute>& route, const std::string& error,
                                 bool waitsForQuietReplies)
{
    // The load may have been closed or replaced while verbose mode was being turned off or the
    // request was held.
    if (token_ != token)
        return;
    // A held request comes back through this same method with `false`, so it is held at most once.
    // The route is checked after the hold, which catches a destination changed during the wait.
    if (waitsForQuietReplies && link_.holdForQuietMetadataReplies(
                                    "Library preset request", token, [this, token] { return token_ == token; },
                                    [=, this] { request(token, preset, message, route, error, false); }))
        return;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    if (!route) {
        fail(token, "Could not prepare the MIDI link for " + label + ".", error,
             "the Library read could not prepare its MIDI link");
        return;
    }
    if (!link_.routeIsStillSelected(*route)) {
        fail(token, "The MIDI destination changed before " + label + " was requested.", host_.routeChangedError(),
             "the MIDI destination changed during the Library read");
        return;
    }
    // Recorded before the send, so that a reply can be matched to this request as soon as it
    // arrives.
    route_ = *route;
    sentToken_ = token;
    host_.sendLogged(message, "Load " + label,
                     [this, token, label](const std::string& reason) {
                         fail(token, "The request for " + label + " could not be sent.", reason,
                              "the Library request could not be sent");
                     },
                     {});
    context_.after(EditorSessionPacing::libraryPresetLoadTimeout, [this, token, preset] { timedOut(token, preset); });
}

void LibraryPresetLoads::timedOut(const UUID& token, const PCMLibraryPreset& preset)
{
    // The timer is never cancelled. It finds another token, or no awaited buffer, when the load
    // has already ended.
    if (token_ != token || !awaitsBuffer_)
        return;
    fail(token, "PCM did not return " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) + ".",
         "This VOR 91 did not answer the preset request. Select the preset on the PCM and send CurrentPgm, or "
         "import R0/R1 with a complete bank dump.",
         "the selected Library preset did not answer before its timeout");
}

void LibraryPresetLoads::fail(const UUID& token, const std::string& status, const std::string& detail,
                              const std::string& reason)
{
    // The first failure clears the token, so a send failure followed by the timeout is reported
    // once.
    if (token_ != token)
        return;
    exchangeToken(std::nullopt);
    dropAwaitedBuffer();
    // If Random Parameters was waiting on this load, its message replaces the load's own, and one
    // error is shown instead of two.
    if (host_.stopWaitingRandomParameters(reason)) {
        context_.showStatus("Random Parameters was not started because " + reason + ".");
        context_.showError(detail + " Random Parameters did not change the editor or PCM.");
        return;
    }
    context_.showStatus(status);
    context_.showError(detail);
}

} // namespace ostrel
