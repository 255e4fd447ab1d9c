#include "editor/session/EditorSession.h"

#include <fmt/format.h>

// The display pass closes a metadata discovery: it asks for the text of every current value the
// device map does not know, one request at a time after each confirmed send, and does not wait
// for the answers. The batch runs on the display refresh; the discovery says what its steps mean.

namespace ostrel {

namespace {

constexpr double displayPassGap = 0.045;

} // namespace

void EditorSession::startParameterDisplayPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    // The batch lives on the session's display refresh, which runs its steps only while the
    // session does.
    auto batch = std::make_shared<ParameterDisplayBatch>();
    const size_t count = keys.size();
    batch->keys = std::move(keys);
    batch->gap = displayPassGap;
    batch->route = [this, token] {
        return discovery_.token() == token ? discovery_.route() : std::nullopt;
    };
    const auto stop = [this, token](const std::string& status) {
        discovery_.close(token);
        publishMetadataDiscoveryStatus(status);
    };
    batch->routeChanged = [stop] { stop("Parameter names loaded; MIDI destination changed"); };
    batch->unencodable = [this, stop](const PCMParameterKey& key) {
        stop(specifications_.withIncompleteReads(
            fmt::format("Parameter names loaded; could not encode Parameter Display 0x17 for Type {}, offset {}; "
                        "the request was not sent and its Display label remains unavailable",
                        key.type, key.offset)));
    };
    batch->stepped = [this, count](size_t index) {
        if (index % 8 == 7 || index + 1 == count)
            setMetadataProgress(0.58 + 0.42 * double(index + 1) / double(count));
    };
    batch->sendFailed = [this, token](const MIDISendResult& result) {
        discovery_.close(token);
        setMetadataProgress(1.0);
        refreshParameterCatalogStatus();
        log("Parameter Display request failed: " + result.errorDescription());
    };
    batch->finished = [this, token] { closeParameterDisplayPass(token); };
    asyncOnMain([batch](EditorSession& session) { session.displayRefresh_.run(batch); });
}

void EditorSession::closeParameterDisplayPass(const UUID& token)
{
    const std::string tail = " · missing display labels remain unavailable";
    std::string text = fmt::format("PCM ranges loaded · {} parameters{}", catalog_.specifications().size(), tail);
    if (softRowPresentation_.catalog.get().empty() && softRowDisplays_.unavailableStatus())
        text = "PCM ranges loaded · " + *softRowDisplays_.unavailableStatus() + tail;
    metadataContext_.markCompleted();
    discovery_.close(token);
    setMetadataProgress(1.0);
    // The pass does not wait for answers: the last keys' texts, retries and late answers follow.
    displayTexts_.schedulePublication();
    publishMetadataDiscoveryStatus(specifications_.withIncompleteReads(text));
    log("Loaded exact parameter catalog from VOR 91");
}

} // namespace ostrel
