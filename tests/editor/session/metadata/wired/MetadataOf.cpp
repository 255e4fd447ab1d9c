/*
 * Gives session tests direct reach into the metadata parts of an editor session: discovery,
 * display texts, display refresh, device map and wire sends. Each method looks its part up through
 * partsOf(session_) at the call and forwards to it, so the wrappers here keep no copy of the state
 * they read or change.
 */
#include "MetadataOf.h"

#include "editor/session/EditorSession.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include <type_traits>

namespace ostrel::sessiontest {

// shown() and pendingValues() return references under these aliases. Were an alias a different but
// convertible type, the reference would bind to a temporary that dies on return; the asserts stop
// the build instead.
static_assert(std::is_same_v<DisplayTextsOf::Texts, ParameterDisplayTexts::Texts>);
static_assert(std::is_same_v<DisplayRefreshOf::PendingValues, DisplayRefresh::PendingValues>);

// The result is a reference, so a test comparing tokens before and after a step must copy the
// first.
const std::optional<UUID>& DiscoveryOf::token() const
{
    return partsOf(session_).metadata.discovery().token();
}

const std::optional<VerboseSuppressionRoute>& DiscoveryOf::route() const
{
    return partsOf(session_).metadata.discovery().route();
}

// Passes on the token alone; route and expected algorithm go through their own setters.
// std::nullopt hands over an empty token.
void DiscoveryOf::setToken(std::optional<UUID> token)
{
    partsOf(session_).metadata.discovery().setToken(std::move(token));
}

void DiscoveryOf::setRoute(std::optional<VerboseSuppressionRoute> route)
{
    partsOf(session_).metadata.discovery().setRoute(std::move(route));
}

void DiscoveryOf::setExpectedAlgorithm(std::optional<uint8_t> algorithm)
{
    partsOf(session_).metadata.discovery().setExpectedAlgorithm(algorithm);
}

// The reference is mutable: what a test writes through it lands in the session's own memory.
ParameterDisplayMemory& DisplayTextsOf::memory()
{
    return partsOf(session_).metadata.displayTexts().memory();
}

const DisplayTextsOf::Texts& DisplayTextsOf::shown() const
{
    return partsOf(session_).metadata.displayTexts().shown();
}

void DisplayTextsOf::show(const PCMParameterKey& key, std::string text)
{
    partsOf(session_).metadata.displayTexts().show(key, std::move(text));
}

bool DisplayTextsOf::valuesAreTheDevicesOwn() const
{
    return partsOf(session_).metadata.displayTexts().valuesAreTheDevicesOwn();
}

void DisplayTextsOf::setValuesAreTheDevicesOwn(bool own)
{
    partsOf(session_).metadata.displayTexts().setValuesAreTheDevicesOwn(own);
}

const DisplayRefreshOf::PendingValues& DisplayRefreshOf::pendingValues() const
{
    return partsOf(session_).metadata.displayRefresh().pendingValues();
}

void DisplayRefreshOf::stop()
{
    partsOf(session_).metadata.displayRefresh().stop();
}

std::vector<PCMLibraryPreset> DeviceMapOf::factoryLibraryPresets() const
{
    return partsOf(session_).metadata.deviceMap().factoryLibraryPresets();
}

// The inner send() yields the callable, and the second pair of parentheses invokes it with the
// bytes and completion moved in.
void MetadataWireSendsOf::send(std::vector<uint8_t> bytes, MIDISendCompletion completion)
{
    partsOf(session_).metadata.wireSends().send()(std::move(bytes), std::move(completion));
}

} // namespace ostrel::sessiontest
