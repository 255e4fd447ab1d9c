/*
 * Answers the Custom Control Name pass from the session's present state and carries its results
 * back into the session. Nothing is kept here: token, route and preset generation are read anew at
 * each call, so a caller holding an earlier value can compare the two and notice that its work was
 * superseded. Reply matching, product adoption and failure handling go to the session's own
 * metadata functions, and names and finished keys return through its soft row state.
 */
#include "editor/session/EditorSessionCustomControlNameEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include <utility>

namespace ostrel {

const EditorSessionTimings& EditorSessionCustomControlNameEditor::timings() const
{
    return session_.timings;
}

DeviceRequestLane::Send EditorSessionCustomControlNameEditor::requestSend()
{
    return session_.metadataRequestSend();
}

std::optional<UUID> EditorSessionCustomControlNameEditor::discoveryToken() const
{
    return session_.metadata.metadataToken;
}

std::optional<VerboseSuppressionRoute> EditorSessionCustomControlNameEditor::readRoute() const
{
    return session_.metadata.metadataReadRoute;
}

bool EditorSessionCustomControlNameEditor::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return session_.routeIsStillSelected(route);
}

// The list is returned by value, so a later publication does not change the one a caller is
// walking through.
std::vector<std::optional<uint8_t>> EditorSessionCustomControlNameEditor::presetSoftRowAssignments() const
{
    return session_.softRowPresentation.presetAssignments.get();
}

uint64_t EditorSessionCustomControlNameEditor::presetGeneration() const
{
    return session_.metadataReads.presetOwnedSoftRowMetadataGeneration;
}

std::optional<LiveParameterMetadataContext>
EditorSessionCustomControlNameEditor::contextForReply(PCMProductID product, uint8_t deviceID) const
{
    return session_.metadataContextForReply(product, deviceID);
}

bool EditorSessionCustomControlNameEditor::lateRecordHolds(const LateCustomControlNameRequest& record,
                                                           uint8_t replyDeviceID) const
{
    return session_.lateSoftRowRecordHolds(record, replyDeviceID);
}

bool EditorSessionCustomControlNameEditor::adoptProductForRemainingRequests(const PCMSysExHeader& header)
{
    return session_.adoptProductForRemainingMetadataRequests(header);
}

bool EditorSessionCustomControlNameEditor::adoptLateReplyProduct(const PCMSysExHeader& header)
{
    return session_.adoptReplyProductForMetadata(header);
}

bool EditorSessionCustomControlNameEditor::extendQuietWait(const PCMSysExHeader& header)
{
    return session_.extendMetadataFailureDrain(header);
}

void EditorSessionCustomControlNameEditor::waitForQuietReplies(const UUID& owner, Seconds delay,
                                                               std::function<void()> then)
{
    // The drain calls back with a session, which the continuation does not take, so the lambda
    // drops it. The wait can outlast the call that asked for it, hence the guard around the
    // continuation itself.
    session_.startMetadataFailureDrain(owner, delay, [then = whileAlive(session_, std::move(then))](EditorSession&) {
        then();
    });
}

void EditorSessionCustomControlNameEditor::stopForUnconfirmedSend(const UUID& token, const std::string& status,
                                                                  const std::string& line)
{
    session_.stopMetadataDiscoveryForUnconfirmedSend(token, status, line);
}

void EditorSessionCustomControlNameEditor::showName(uint8_t controlID, const std::string& name)
{
    // The map is copied, changed in one entry and set back whole, which keeps the names of the
    // other controls. Showing the same name again leaves the value equal, so setIfChanged has
    // nothing to publish.
    auto names = session_.softRowPresentation.customControlNames.get();
    names[controlID] = name;
    session_.softRowPresentation.customControlNames.setIfChanged(std::move(names));
}

void EditorSessionCustomControlNameEditor::finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys)
{
    session_.finishSoftRowMetadata(token, std::move(keys));
}

} // namespace ostrel
