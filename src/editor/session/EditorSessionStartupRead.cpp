/*
 * Settles what a change of MIDI route means for work already under way. Register writes and copies
 * are told first, then creative work tied to the old route is kept or cancelled, and last the
 * metadata is forgotten if it was learned on other endpoints. Product proof is handed to the
 * selected route here as well, and the edited sound is packed with its baseline for keeping.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

void EditorSession::handOffProductProofToSelectedRoute()
{
    parts_->link.productProof().handOffToSelectedRoute();
}

void EditorSession::handleRouteChange()
{
    // A register write or copy asked for on the route that was is not confirmed by this one's silence.
    parts_->library.writes().routeMayHaveChanged();
    parts_->library.copies().routeMayHaveChanged();
    // The probe goes on untouched if both the route key and the Device ID still match. Otherwise
    // continueAcrossHandoff() is asked, and the probe is cancelled only when that answers false.
    if (const auto& probe = parts_->creative.actions().probe()) {
        const auto route = parts_->link.productProof().selectedRouteKey();
        const bool stays = route && *route == probe->route && probe->deviceID == parts_->files.settings().deviceID();
        if (!stays && !parts_->creative.productProbe().continueAcrossHandoff())
            parts_->creative.productProbe().cancel("the MIDI route changed");
    }
    // A parked start is cancelled only when no route key is left. A change from one keyed route to
    // another leaves it waiting.
    if (parts_->creative.actions().deferredStart() && !parts_->link.productProof().selectedRouteKey())
        parts_->creative.startup().cancelParkedStart("the MIDI route disconnected");
    // Without a live context there is nothing to compare, and the catalog, status and progress
    // stay as they are. A change of either endpoint, source or destination, is enough to forget.
    if (const auto& context = parts_->metadata.context().live()) {
        if (context->sourceID != transport().selectedSourceID() ||
            context->destinationID != transport().selectedDestinationID()) {
            // What was learned on the old route belongs to another device.
            parts_->metadata.resets().forgetEverythingLearned();
            parts_->metadata.catalog().rebuild();
            publishMetadataDiscoveryStatus("Connect and read PCM metadata for this MIDI route");
            setMetadataProgress(0);
        }
    }
}

std::optional<KeptEdit> EditorSession::editToKeep() const
{
    // Both values are dereferenced below, so a missing effect or a missing baseline gives no edit
    // at all.
    if (!effect() || !parts_->identity.soundIdentity().loadedEffectBaseline())
        return std::nullopt;
    return KeptEdit{*effect(), *parts_->identity.soundIdentity().loadedEffectBaseline(),
                    parts_->identity.soundIdentity().currentSoundPresetLocation()};
}

} // namespace ostrel
