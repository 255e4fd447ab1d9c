/*
 * Adapts the shared auto connector to the transport's interface by repacking the callbacks,
 * supplying the BlueZ central and translating send results.
 */
#include "midi/ble/BLEMIDIConnector.h"

#include "midi/ble/BlueZCentral.h"

namespace ostrel {
namespace {

// The result is filled by position, so the order of these members has to follow the target type;
// two callbacks of the same signature could be swapped without a compile error.
BLEMIDIConnectorCallbacks connectorCallbacks(BLEMIDIConnecting::Callbacks c)
{
    return {std::move(c.onStatus),         std::move(c.onActivated),        std::move(c.onMIDIData),
            std::move(c.isMIDIRegistered), std::move(c.isMIDIRoutingReady), std::move(c.automaticReconnectIsEnabled)};
}

} // namespace

std::unique_ptr<BLEMIDIConnecting> BLEMIDIConnector::makeWithBlueZ(MainQueue& queue, UserDefaults& defaults,
                                                                   Callbacks callbacks)
{
    return std::make_unique<BLEMIDIConnector>(queue, defaults, BlueZCentral::createOnSystemBus(queue),
                                              std::move(callbacks));
}

BLEMIDIConnector::BLEMIDIConnector(MainQueue& queue, UserDefaults& defaults, std::shared_ptr<BleCentral> central,
                                   Callbacks callbacks)
    : connector_(
          BLEMIDIAutoConnector::create(queue, defaults, std::move(central), connectorCallbacks(std::move(callbacks))))
{
}

void BLEMIDIConnector::sendDirect(std::vector<uint8_t> bytes, MIDISendCompletion completion)
{
    // The completion may be empty, in which case the outcome is dropped. An error becomes a
    // failure result, and no error becomes a default-constructed one.
    connector_->sendDirect(std::move(bytes), [completion = std::move(completion)](const auto& error) {
        if (!completion)
            return;
        completion(error ? MIDISendResult::failure(*error) : MIDISendResult());
    });
}

} // namespace ostrel
