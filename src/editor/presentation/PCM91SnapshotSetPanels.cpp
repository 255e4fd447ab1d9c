/*
 * Does the session and disk work on either side of the two file panels and keeps no state of its
 * own. Saving takes two calls: prepareSave collects the set, folder and name before the panel, and
 * save later writes the set it is handed back. Opening goes through openChosen, which reads the
 * file once, tests the bytes as a backup and passes the same bytes to the session.
 */
#include "editor/presentation/PCM91SnapshotSetPanels.h"

#include "editor/presentation/PanelFileName.h"

#include "editor/documents/DocumentJSON.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/EditorSessionView.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

// The filesystem_error handler must stay ahead of the std::exception one, its base class. It shows
// just the system's message for the error code, without the extra context that what() may add.
std::optional<std::filesystem::path> snapshotsFolder(EditorSessionView& session)
{
    try {
        return session.documentFolder(DocumentFolder::snapshots);
    } catch (const std::filesystem::filesystem_error& error) {
        session.setErrorText(error.code().message());
    } catch (const std::exception& error) {
        session.setErrorText(error.what());
    }
    return std::nullopt;
}

} // namespace

std::string PCM91SnapshotSetPanels::proposedFileName(const std::string& setName)
{
    return panelFileName(setName, "PCM91 Snapshots", fileExtension);
}

std::filesystem::path PCM91SnapshotSetPanels::fileToWrite(const std::filesystem::path& chosen)
{
    return withFileExtension(chosen, fileExtension);
}

// The set is fetched first, so a session with nothing to save never touches the folder.
std::optional<PCM91SnapshotSetPanels::SaveRequest> PCM91SnapshotSetPanels::prepareSave(EditorSessionView& session)
{
    // Without a captured snapshot the session has said so itself.
    auto document = session.snapshotSetDocumentForSaving();
    if (!document)
        return std::nullopt;
    auto folder = snapshotsFolder(session);
    if (!folder)
        return std::nullopt;
    return SaveRequest{document->set, *folder, proposedFileName(session.comparisonSnapshotSetName())};
}

bool PCM91SnapshotSetPanels::save(EditorSessionView& session, const PCM91SnapshotSet& set,
                                  const std::filesystem::path& chosen)
{
    const auto file = fileToWrite(chosen);
    try {
        DocumentJSON::writeFile(file, SnapshotSetFileDocument::encodeSet(set, session.documentClock()));
    } catch (const std::exception& error) {
        session.setErrorText(error.what());
        return false;
    }
    // Reached only after the write succeeded, so a failed save keeps the old set name. stem()
    // drops one extension: "Hall.v2.pcm91snapshots" names the set "Hall.v2".
    session.setComparisonSnapshotSetName(file.stem().string());
    session.setReadStatus("Saved " + std::to_string(session.capturedComparisonSnapshotCount()) +
                          " comparison Snapshots to " + file.filename().string() + ".");
    return true;
}

std::optional<std::filesystem::path> PCM91SnapshotSetPanels::openFolder(EditorSessionView& session)
{
    return snapshotsFolder(session);
}

bool PCM91SnapshotSetPanels::openChosen(EditorSessionView& session, const std::filesystem::path& file)
{
    try {
        const auto bytes = DocumentJSON::readRegularFile(file);
        bool isBackup = false;
        try {
            // The decoded value is dropped, because only whether decoding throws matters. The
            // inner catch keeps that failure from reaching the outer one, which would report it as
            // an error.
            SnapshotFileDocument::decodeSnapshot(bytes);
            isBackup = true;
        } catch (const std::exception&) {
            // Not a backup: the session tries it as a set.
        }
        // If this throws, the result is false even for a backup, so true also means that the
        // session took the bytes without an exception.
        session.openBackupOrSnapshotSet(bytes);
        return isBackup;
    } catch (const std::exception& error) {
        session.setErrorText(std::string("Snapshot could not be opened: ") + error.what());
        return false;
    }
}

} // namespace ostrel
