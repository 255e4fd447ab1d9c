#pragma once

#include "midi/BLEMIDIConnecting.h"
#include "midi/ble/BLEMIDIAutoConnector.h"

#include <memory>

namespace ostrel {

class UserDefaults;

// The MD-BT01 connector as the transport owns it. The connector itself lives behind a shared
// pointer (its timers and Bluetooth's reports hold it weakly); this owner is its only strong
// holder, so releasing it releases the connector without stopping it.
class BLEMIDIConnector final : public BLEMIDIConnecting {
public:
    // The connector over BlueZ on the system bus.
    static std::unique_ptr<BLEMIDIConnecting> makeWithBlueZ(MainQueue& queue, UserDefaults& defaults,
                                                            Callbacks callbacks);

    BLEMIDIConnector(MainQueue& queue, UserDefaults& defaults, std::shared_ptr<BleCentral> central,
                     Callbacks callbacks);

    std::optional<std::string> unavailableReason() const override { return connector_->bluetoothUnavailableReason(); }
    void start() override { connector_->start(); }
    void stop() override { connector_->stop(); }
    void monitorVerifiedRoute() override { connector_->monitorVerifiedRoute(); }
    bool routeBecameReady() override { return connector_->routeBecameReady(); }
    void routeVerificationSucceeded() override { connector_->routeVerificationSucceeded(); }
    void routeVerificationFailed(bool isDirect) override { connector_->routeVerificationFailed(isDirect); }
    void reconnectNow(bool isDirect) override { connector_->reconnectNow(isDirect); }
    bool isDirectMIDIReady() const override { return connector_->isDirectMIDIReady(); }
    void sendDirect(std::vector<uint8_t> bytes, MIDISendCompletion completion) override;
    void releaseDirectRoute() override { connector_->releaseDirectRoute(); }
    std::string directInputFramingDiagnostics() const override { return connector_->directInputFramingDiagnostics(); }
    void setSystemRouteResetIsPending(bool pending) override { connector_->setSystemRouteResetIsPending(pending); }
    void adapterDisconnected(std::optional<std::string> errorDescription, bool requiresRouteReset) override
    {
        connector_->reconnectCoordinator().adapterDisconnected(errorDescription, requiresRouteReset);
    }
    void scheduleRecovery(std::string reason, bool requiresRouteReset) override
    {
        connector_->reconnectCoordinator().scheduleRecovery(reason, requiresRouteReset);
    }

    BLEMIDIAutoConnector& connector() { return *connector_; }

private:
    std::shared_ptr<BLEMIDIAutoConnector> connector_;
};

} // namespace ostrel
