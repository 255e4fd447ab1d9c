/*
 * Judges a Current Edit Buffer reply in steps: passesCreativeLoad filters it, answer classifies
 * it, and location uses that classification to place its sound. The read token and load
 * generations are looked up live, so answer has to run while the read is still armed; once the
 * token is cleared, the same dump no longer counts as a read's reply. Of these steps only
 * passesCreativeLoad can set something in motion, by handing a Creative load to its recovery.
 */
#include "editor/session/reading/CurrentEditBufferReplies.h"

#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadingHost.h"
#include "editor/session/reading/StartupRead.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/FactoryPresetMatches.h"
#include "editor/session/core/SessionRouteRecords.h"

#include <fmt/format.h>

namespace ostrel {

CurrentEditBufferReplies::CurrentEditBufferReplies(SessionContext& context, DeviceLink& link, ReadingHost& host,
                                                   const CurrentEditBufferReads& reads,
                                                   const PresetLoadGenerations& generations, const StartupRead& startup)
    : context_(context), link_(link), host_(host), reads_(reads), generations_(generations), startup_(startup)
{
}

bool presetLocationDiffers(uint8_t bank, uint8_t program, const std::optional<PCMLibraryPreset>& preset)
{
    // Banks 9 and 10 and a missing preset count as no difference. Otherwise the comparison is made
    // on text, bank 2 and program 17 giving "2:17", so it depends on id() keeping that form.
    if (bank == 9 || bank == 10 || !preset)
        return false;
    return fmt::format("{}:{}", bank, program) != preset->id();
}

std::optional<uint8_t> CurrentEditBufferReplies::logicalBank(PCMProductID product, std::optional<uint8_t> wireBank)
{
    if (!wireBank)
        return std::nullopt;
    // On this product wire banks 0 to 10 stand for themselves, and higher ones have no Library
    // bank.
    if (product == PCMProductID::pcm91)
        return *wireBank <= 10 ? wireBank : std::nullopt;
    if (*wireBank <= 4)
        return wireBank;
    // For other products 5 becomes 9 and 6 becomes 10, while 7 and above give none. The same wire
    // bank 5 is therefore bank 5 on a pcm91 but bank 9 here.
    if (*wireBank == 5 || *wireBank == 6)
        return uint8_t(*wireBank + 4);
    return std::nullopt;
}

bool CurrentEditBufferReplies::passesCreativeLoad(const PCMSingleEffectDump& dump,
                                                  const std::optional<UUID>& readTokenAtArrival)
{
    const auto awaited = host_.creativeLoadAwaited();
    if (!awaited)
        return true;
    const auto pending = link_.loadingPreset();
    const std::optional<std::string> pendingID = pending ? std::optional(pending->id()) : std::nullopt;
    // The awaited token has to equal both the current one and the one at arrival, so a dump that
    // came in under an earlier read is refused even if it is handled later. It is also tested for
    // being present, because two empty optionals compare equal.
    const auto& token = reads_.token();
    const auto generation = generations_.read();
    // The transaction waits for the Current Edit Buffer of the one preset it loaded.
    const bool ownAnswer = host_.libraryLoadAwaitsBuffer() && dump.isCurrentEditBuffer() && awaited->loadingPreset &&
                           awaited->presetID == pendingID && awaited->generation == generation && awaited->readToken &&
                           awaited->readToken == token && awaited->readToken == readTokenAtArrival &&
                           awaited->generation == generations_.inFlight();
    if (!ownAnswer) {
        context_.log("Ignored unrelated Single Effect Dump while Creative Random recall is pending");
        return false;
    }
    // A reply from another Device ID is only ignored and the transaction goes on waiting, whereas
    // a wrong bank below ends it.
    if (!deviceIDsAgree(awaited->deviceID, dump.header.deviceID)) {
        context_.log("Ignored Creative Current Edit Buffer from another Device ID");
        return false;
    }
    // The product in the reply decides what the wire bank means. If wire bank 5 was awaited for a
    // preset in bank 9, a pcm90 reply resolves to 9 and passes, while a pcm91 reply resolves to 5
    // and goes to recovery.
    const auto logical = logicalBank(dump.header.product, awaited->wireBank);
    if (pending && logical == pending->bank)
        return true;
    const std::string target = pending ? PCMLibraryPreset::locationLabel(pending->bank, pending->program)
                                       : awaited->presetID.value_or("the selected preset");
    const std::string reason = fmt::format("the selected wire bank resolves to {} under product 0x{:02X}, not {}",
                                           logical ? std::to_string(*logical) : std::string("an unsupported bank"),
                                           rawValue(dump.header.product), target);
    host_.recoverCreativeAction(*token, generation, reason);
    return false;
}

CurrentEditBufferReplyAnswer CurrentEditBufferReplies::answer(const PCMSingleEffectDump& dump) const
{
    CurrentEditBufferReplyAnswer a;
    const auto& token = reads_.token();
    a.isCurrentBuffer = dump.isCurrentEditBuffer();
    a.loadReply = host_.libraryLoadAwaitsBuffer();
    a.vor91Reply = dump.header.product == PCMProductID::pcm91;
    a.activeReadReply = a.isCurrentBuffer && token;
    a.readGeneration = generations_.read();
    // The token is tested first, since with no read armed and no start-up read the two empty
    // values would compare equal.
    a.startupReadReply = token && token == startup_.token();
    // Load and start-up replies are never compared with the remembered sound. Both effects are
    // prepared with the same device map so that they compare on equal terms, and the remembered
    // sound is left in place here.
    if (!a.loadReply && !a.startupReadReply) {
        if (const auto& before = soundBeforeManualRead_) {
            const auto map = context_.deviceMap();
            a.unchangedManualRead = comparableEffect(*before, map) == comparableEffect(dump.effect, map);
        }
    }
    return a;
}

CurrentEditBufferReplyLocation CurrentEditBufferReplies::location(const CurrentEditBufferReplyAnswer& answer,
                                                                  const CurrentEditBufferReplyPlace& place,
                                                                  const PCMEffect& sound)
{
    CurrentEditBufferReplyLocation result;
    const auto device = link_.devicePreset();
    // A factory preset is suggested by name only for the reply to an armed read that does not
    // follow a front-panel selection.
    const bool mayNameFactoryPreset = answer.activeReadReply && !place.externalReadBack;
    // The cases run from the strongest evidence to the weakest: a resolved selection, the preset
    // being loaded, the start-up check, then the device's last known program.
    if (place.resolvedChannelSelection) {
        result.location = place.resolvedChannelSelection;
        return result;
    }
    if (answer.loadReply) {
        result.location = link_.loadingPreset();
        return result;
    }
    if (answer.startupReadReply) {
        // Missing evidence does not count as a difference: without a prior sound or a device
        // preset, that half is false. With the device at 2:17 and an exact match at 3:4, the
        // second half is true.
        const bool priorDiffers = place.priorSound && !effectsShareIdentity(*place.priorSound, sound);
        const bool deviceDiffers =
            device && presetLocationDiffers(device->bank, device->program, place.exactFactoryMatch);
        if (priorDiffers || deviceDiffers) {
            context_.log("The PCM may be on another program than " +
                         (device ? PCMLibraryPreset::locationLabel(device->bank, device->program)
                                 : std::string("the editor's")) +
                         "; its number comes from the sound read");
            // The location stays empty here instead of repeating a program number that the sound
            // contradicts.
            result.locationUnknown = true;
            if (mayNameFactoryPreset)
                result.namedFactoryPreset = uniqueFactoryPreset(sound.name);
            return result;
        }
    }
    // A start-up reply that showed no difference ends up here too. The name is consulted only when
    // the device's program is not known.
    result.location = device;
    if (!device && mayNameFactoryPreset)
        result.namedFactoryPreset = uniqueFactoryPreset(sound.name);
    return result;
}

} // namespace ostrel
