#include "editor/session/EditorSession.h"

#include <stdexcept>

// What the reading lanes need of the Library lanes, in the least form they rely on: the ends of
// the scan, the preset load and the bank request, which release their verbose-mode suppression.
// The Library scan, the R0/R1 bank dumps, register writes and copies replace the rest.

namespace ostrel {

void EditorSession::endLibraryScan(const std::optional<UUID>& token)
{
    auto& l = library;
    releaseVerboseSuppression(token, l.libraryToken);
    if (token && token == l.libraryToken)
        return;
    l.libraryRequestSentToken.reset();
    l.libraryRequestedPresetIDs.clear();
    l.libraryReadDeviceID.reset();
    l.libraryReadSourceID.reset();
    l.libraryReadDestinationID.reset();
}

void EditorSession::endLibraryPresetLoad(const std::optional<UUID>& token)
{
    auto& l = library;
    releaseVerboseSuppression(token, l.libraryLoadToken);
    if (token && token == l.libraryLoadToken)
        return;
    l.libraryLoadRequestSentToken.reset();
    l.libraryLoadRequestRoute.reset();
}

void EditorSession::endRegisterBankRequest(const std::optional<UUID>& token)
{
    auto& l = library;
    releaseVerboseSuppression(token, l.registerBankRequestToken);
    if (token && token == l.registerBankRequestToken)
        return;
    l.registerBankRequestSentToken.reset();
    l.registerBankRequestRoute.reset();
    l.pendingRegisterBankLogicalBank.reset();
    l.pendingRegisterBankProduct.reset();
    l.pendingRegisterBankDeviceID.reset();
    l.registerBankReceivePercent.setIfChanged(std::nullopt);
}

void EditorSession::handleLibrarySystemConfiguration(const UUID& token, const std::vector<PCMLibraryBank>& banks)
{
    if (library.libraryToken != token)
        return;
    library.libraryBanks.setIfChanged(banks);
}

void EditorSession::acceptEffectBankDump(const PCMEffectBankDump&, bool, const std::optional<UUID>&)
{
    // R0/R1 bank dumps are taken only by a running bank request; none exists until that lane does.
}

void EditorSession::abandonRegisterBankChain() {}

void EditorSession::applyRegisterNameProbeReply(const std::string& slotID, const std::string& quotedName)
{
    auto& probe = library.registerNameProbe;
    if (!probe || probe->id != slotID)
        return;
    const auto continuation = std::move(probe->continuation);
    probe.reset();
    std::string name = quotedName;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    auto presets = library.libraryPresets.get();
    for (auto& preset : presets) {
        if (preset.id() != slotID)
            continue;
        preset.name = name;
        const PCMLibraryPreset probed = preset;
        library.libraryPresets.setIfChanged(std::move(presets));
        if (continuation)
            continuation(probed);
        return;
    }
}

bool EditorSession::handleRegisterNameProbeFailure(const PCMSysExHeader&)
{
    auto& probe = library.registerNameProbe;
    if (!probe || mainQueue().now() > probe->deadline)
        return false;
    probe.reset(); // the slot is an empty register
    return true;
}

void EditorSession::writeCompleteEffectToRegister(const PCMEffect&, uint8_t, uint8_t, const std::string&,
                                                  std::function<void()>)
{
    throw std::runtime_error("Writing into R0/R1 registers is not available yet.");
}

void EditorSession::sendRegisterWrite(const std::vector<uint8_t>& message, const UUID& writeToken, int attempt)
{
    if (library.pendingRegisterWriteToken != writeToken)
        return;
    library.pendingRegisterWriteAttempt = attempt;
    transport->send(message);
}

void EditorSession::clearPendingRegisterWrite()
{
    auto& l = library;
    l.pendingRegisterWriteToken.reset();
    l.pendingRegisterWriteAttempt = 0;
    l.pendingRegisterWriteFallback.reset();
    l.pendingRegisterWriteFailure = nullptr;
}

void EditorSession::finishRegisterCopy(const PCMLibraryPreset&, uint8_t, uint8_t, const std::string&) {}

} // namespace ostrel
