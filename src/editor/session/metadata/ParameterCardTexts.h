#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"

#include <optional>
#include <string>

namespace ostrel {

class MetadataHost;
class DisplayRefresh;
class OfflineValueTexts;
class ParameterDisplayTexts;

// The text a parameter card shows for a value: the device map's when it may stand for the
// device's, else what the device said for exactly this value, else "—" while the text is asked
// for. A card that finds no text asks the device, unless the device still settles after a write
// of a parameter this display depends on; a request the wire refused is asked again later.
//
// No phases of its own: the display refresh and the live edits keep the requests and retries.
//
// Called by the views through the session's view adapter; main thread only.
class ParameterCardTexts {
public:
    ParameterCardTexts(SessionContext& context, DeviceLink& link, MetadataHost& host, const OfflineValueTexts& offline,
                       const ParameterDisplayTexts& texts, DisplayRefresh& refresh);
    ParameterCardTexts(const ParameterCardTexts&) = delete;
    ParameterCardTexts& operator=(const ParameterCardTexts&) = delete;

    // The card's text; "—" when none is known yet (and the device may be asked for it).
    std::string text(const PCMParameterKey& key, const PCMParameterValue& value);
    // The map's or the device's text of the value, without asking; none without a sound.
    std::optional<std::string> knownText(PCMParameterType type, int offset, const PCMParameterValue& value) const;

private:
    std::optional<std::string> remembered(const PCMParameterKey& key, const PCMParameterValue& value) const;

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    const OfflineValueTexts& offline_;
    const ParameterDisplayTexts& texts_;
    DisplayRefresh& refresh_;
};

} // namespace ostrel
