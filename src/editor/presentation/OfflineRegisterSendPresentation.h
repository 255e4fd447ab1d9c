#pragma once

#include "editor/session/core/LibraryRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the connection bar's Send R0/R1 control and its sheet say, from the session's offline send
// state: which face the control shows, its progress, the sheet's bank, titles and notices.
struct OfflineRegisterSendPresentation {
    using AwaitingMap = std::map<uint8_t, std::vector<uint8_t>>;

    enum class Face { hidden, button, progress };

    static int awaitingSlotTotal(const AwaitingMap& awaiting);
    static Face face(bool offlineMode, const AwaitingMap& awaiting, bool sendRunning);
    static std::string buttonTooltip(const AwaitingMap& awaiting);

    // The running send's bar (none: indeterminate), text and tooltip.
    static std::optional<double> progressValue(const OfflineRegisterSend& send, std::optional<int> percent);
    static std::string progressText(const OfflineRegisterSend& send, std::optional<int> percent);
    static std::string progressTooltip(const OfflineRegisterSend& send);

    // The sheet opens on R1 only when R1 alone has slots awaiting.
    static uint8_t initialBank(const AwaitingMap& awaiting);
    static std::string bankName(uint8_t bank);
    static const std::vector<uint8_t>& slotsToSend(const AwaitingMap& awaiting, uint8_t bank);
    static std::string segmentTitle(const AwaitingMap& awaiting, uint8_t bank);
    static std::string sendButtonTitle(const AwaitingMap& awaiting, uint8_t bank);
    static int slotListHeight(size_t slots);

    struct Blocking {
        std::optional<std::string> notice; // the first that applies
        bool offersGoOnline = false;
    };
    static Blocking blocking(bool offlineMode, bool hasDestination, bool deviceBeingRead,
                             const std::optional<std::string>& stillSendingBank);
};

} // namespace ostrel
