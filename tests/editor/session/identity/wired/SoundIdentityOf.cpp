/*
 * Forwards the test accessors to the SoundIdentity inside the session. Nothing is cached here, so
 * a test also sees what the session itself has changed since the last call.
 */
#include "SoundIdentityOf.h"

#include "editor/session/EditorSession.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel::sessiontest {

namespace {
// Looks the identity up afresh on every call, so the accessor object needs to hold no more than
// its session.
SoundIdentity& identity(EditorSession& session)
{
    return partsOf(session).identity.soundIdentity();
}
} // namespace

const std::optional<PCMEffect>& SoundIdentityOf::loadedEffectBaseline() const
{
    // Hands out a reference, so a test that wants to compare with the earlier baseline after a
    // change should copy it first.
    return identity(session_).loadedEffectBaseline();
}

void SoundIdentityOf::setLoadedEffectBaseline(std::optional<PCMEffect> baseline)
{
    // The baseline was taken by value, so moving it on saves a second copy of the effect.
    identity(session_).setLoadedEffectBaseline(std::move(baseline));
}

const std::optional<PCMLibraryPreset>& SoundIdentityOf::loadedLibraryPreset() const
{
    return identity(session_).loadedLibraryPreset();
}

void SoundIdentityOf::setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset)
{
    identity(session_).setLoadedLibraryPreset(std::move(preset));
}

const std::optional<PCMLibraryPreset>& SoundIdentityOf::devicePreset() const
{
    return identity(session_).devicePreset();
}

void SoundIdentityOf::setDevicePreset(std::optional<PCMLibraryPreset> preset)
{
    identity(session_).setDevicePreset(std::move(preset));
}

void SoundIdentityOf::setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    identity(session_).setConfirmedRegisterSnapshotPreset(preset);
}

void SoundIdentityOf::refreshDirtyState()
{
    identity(session_).refreshDirtyState();
}

} // namespace ostrel::sessiontest
