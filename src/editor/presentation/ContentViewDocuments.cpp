/*
 * Carries out each document command in two stages: a method gathers the start folder and, for a
 * save, the data to write, then shows a panel whose answer arrives later through a callback.
 * Opening runs from openPanel() through read() to a callback that decodes before it touches the
 * session, so a file that cannot be decoded leaves the editor's sound as it was. Saving runs
 * through writeChosen(), which settles the final name, to a writer that reports its own failure.
 * Callbacks test a weak pointer to lifetime_ before they use the object, because the window may
 * close first.
 */
#include "editor/presentation/ContentViewDocuments.h"

#include "editor/presentation/PCM91SnapshotSetPanels.h"
#include "editor/session/EditorSession.h"

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/presentation/PanelFileName.h"
#include "midi/AnyPCM91Transport.h"
#include "platform/FileIO.h"
#include "platform/MainQueue.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// Library documents are small; anything far larger is not one of them.
constexpr uintmax_t largestDocument = uintmax_t(64) << 20;

} // namespace

// The queue is held by reference and must outlive this object; the session and the panels are
// shared.
ContentViewDocuments::ContentViewDocuments(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                                           std::shared_ptr<FilePanels> panels, Hooks hooks)
    : session_(std::move(session)), queue_(queue), panels_(std::move(panels)), hooks_(std::move(hooks))
{
}

std::optional<fs::path> ContentViewDocuments::folder(DocumentFolder which)
{
    // The session throws when it cannot provide the folder. The text is set here, so callers
    // simply return on an empty result and add no message of their own.
    try {
        return session_->documentFolder(which);
    } catch (const std::exception& error) {
        // Offline presets get a fixed sentence; the other folders show the exception's own text.
        session_->setErrorText(which == DocumentFolder::offlinePresets ? std::string(offlinePresetsFolderError)
                                                                        : std::string(error.what()));
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> ContentViewDocuments::read(const fs::path& file, const std::string& errorPrefix)
{
    std::error_code error;
    // The limit handed over is 64 << 20 = 67,108,864 bytes. An empty result is explained by the
    // reason left in `error`.
    auto bytes = readFileBytes(file, error, largestDocument);
    if (!bytes)
        session_->setErrorText(errorPrefix + error.message());
    return bytes;
}

void ContentViewDocuments::show(FilePanels::Request request,
                                std::function<void(ContentViewDocuments&, const fs::path&)> chosen)
{
    // The callback owns `chosen` and holds only a weak pointer to lifetime_, so a waiting panel
    // does not keep this object alive.
    panels_->show(std::move(request), [this, alive = std::weak_ptr<int>(lifetime_),
                                       chosen = std::move(chosen)](std::optional<fs::path> file) {
        // The lifetime is tested before `*this` is formed. A panel closed without a file ends
        // here, with no message.
        if (!alive.expired() && file)
            chosen(*this, *file);
    });
}

void ContentViewDocuments::openPanel(FilePanels::Request request, std::string failure, Open open)
{
    // `failure` and `open` move into the callback because this method has returned by the time a
    // panel answers later. The callback reaches the object through `self`, which show() passes
    // only while it lives.
    show(std::move(request), [failure = std::move(failure), open = std::move(open)](auto& self, const fs::path& file) {
        // read() has already put its failure in the error line, so the callback just stops.
        const auto bytes = self.read(file, failure);
        if (!bytes)
            return;
        // Decoders and session calls inside `open` may throw. Catching here keeps the exception
        // out of the panel's code and puts `failure` in front of the reason.
        try {
            open(file, *bytes);
        } catch (const std::exception& error) {
            self.session_->setErrorText(failure + error.what());
        }
    });
}

// The result tells the caller whether to go on to its success steps; on false the error text is
// already set.
bool ContentViewDocuments::writeDocument(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    try {
        DocumentJSON::writeFile(file, bytes, hooks_.writer);
        return true;
    } catch (const std::exception& error) {
        session_->setErrorText(std::string(error.what()));
        return false;
    }
}

void ContentViewDocuments::writeChosen(const fs::path& chosen, const fs::path& file, Write write)
{
    // The panel asked about the name the user typed; the repaired one may be another file.
    std::error_code ec;
    // Typing "Hall" may yield "Hall.pcm91preset", a file the panel never asked about, so it needs
    // its own question. An unchanged name is written at once. The overload with `ec` does not
    // throw; a check that fails counts as no such file.
    if (file != chosen && fs::exists(file, ec) && hooks_.askToReplace)
        hooks_.askToReplace(file, [write, file] { write(file); });
    else
        write(file);
}

// Shared by the saves that insist on one extension. `write` receives the repaired target, not the
// name as typed, and has to report success or failure itself.
void ContentViewDocuments::savePanel(DocumentFolder which, std::string title, const std::string& proposedName,
                                     std::string extension, Write write)
{
    const auto start = folder(which);
    if (!start)
        return;
    // `extension` is copied into the callback, since the same string also builds the panel's
    // filter in this call.
    show({true, std::move(title), *start / proposedName, "*." + extension},
         [extension, write = std::move(write)](auto& self, const fs::path& chosen) {
             self.writeChosen(chosen, withFileExtension(chosen, extension), write);
         });
}

void ContentViewDocuments::markSaved(const PCMEffect& saved)
{
    // A file that holds the loaded sound itself does not make the sound "saved".
    const auto& baseline = session_->loadedEffectBaseline();
    // Without a baseline the sound is recorded at once. Otherwise it must differ from the baseline
    // both directly and after comparableEffect() has been applied to each side, so a difference
    // which that function evens out does not count as a modification.
    if (!baseline ||
        (saved != *baseline && session_->comparableEffect(saved) != session_->comparableEffect(*baseline)))
        session_->setSavedModifiedEffect(saved);
}

void ContentViewDocuments::openOfflinePreset()
{
    const auto start = folder(DocumentFolder::offlinePresets);
    if (!start)
        return;
    openPanel({false, "Open Offline Preset", *start, "*.pcm91preset;*.json;*"}, "",
              [this](const fs::path&, const std::vector<uint8_t>& bytes) {
                  // Decoding comes first: if it throws, the sound, the tempo memory and the shown
                  // page all stay as they are. The tempo memory restarts only after the new sound
                  // is in the editor, because it starts from that sound.
                  session_->openOfflinePreset(PresetFileDocument::decodePreset(bytes));
                  hooks_.resetTempoMemory();
                  hooks_.select(AppSection::edit);
              });
}

void ContentViewDocuments::saveOfflinePreset()
{
    // With no preset to save the command ends quietly, before a folder is requested.
    const auto document = session_->offlinePresetDocument();
    if (!document)
        return;
    const auto start = folder(DocumentFolder::offlinePresets);
    if (!start)
        return;
    // A slash or colon would make the proposed name a path: they become hyphens here too.
    const auto name = panelFileName(document->preset.effect.name, "PCM91 Preset", "pcm91preset");
    // The preset is copied when the panel opens, so edits made while it is up do not reach the
    // file.
    show({true, "Save Offline Preset", *start / name, "*.pcm91preset;*.json"},
         [preset = document->preset](auto& self, const fs::path& chosen) {
             auto file = chosen;
             // An extension the user typed is kept here, unlike in savePanel(): "Hall.json" stays
             // as it is, while "Hall" becomes "Hall.pcm91preset".
             if (!chosen.has_extension())
                 file += ".pcm91preset";
             self.writeChosen(chosen, file, [&self, preset](const fs::path& target) {
                 // The sound counts as saved only once the file is written; after a failure both
                 // the mark and the status line are left alone.
                 if (!self.writeDocument(target, PresetFileDocument::encodePreset(preset, self.hooks_.now)))
                     return;
                 self.markSaved(preset.effect);
                 self.session_->setReadStatus("Saved offline preset to " + target.filename().string() + ".");
             });
         });
}

void ContentViewDocuments::saveNativePreset()
{
    // A sound without a known factory starting point cannot be recalled from one: it is saved
    // whole, as an offline preset.
    if (session_->effect() && !session_->currentSoundPresetLocation()) {
        // The offline save brings its own panel and messages, so nothing of the native path may
        // run after it.
        saveOfflinePreset();
        return;
    }
    // The session builds the document and may return none; the command then ends before the panel.
    const auto document = session_->nativePresetDocumentForSaving();
    if (!document)
        return;
    const auto name = panelFileName(document->preset.name, "PCM91 Native Preset", "pcm91native");
    savePanel(DocumentFolder::nativePresets, "Save as Native Preset", name, "pcm91native",
              [this, preset = document->preset](const fs::path& target) {
                  // The name typed in the panel becomes the preset's name.
                  auto named = preset;
                  named.name = target.stem().string();
                  // The renamed copy is what gets encoded: for "Warm Hall.pcm91native" the stored
                  // name is "Warm Hall", so file name and preset name agree after a save.
                  if (!writeDocument(target, NativePresetFileDocument::encodePreset(named, hooks_.now)))
                      return;
                  markSaved(named.effect);
                  session_->setReadStatus("Saved Native Preset to " + target.filename().string() + ".");
                  // The folder is scanned after the write, so the scan can find the new file for
                  // the menus that list native presets.
                  session_->scanNativePresetFolder();
              });
}

void ContentViewDocuments::scheduleNativePresetOpen()
{
    // The window may close during the 0.2 seconds of waiting, so the delayed call tests the
    // lifetime before it opens a panel.
    queue_.asyncAfter(nativePresetOpenDelay, [this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired())
            openNativePreset();
    });
}

void ContentViewDocuments::openNativePreset()
{
    const auto start = folder(DocumentFolder::nativePresets);
    if (!start)
        return;
    openPanel({false, "Open Native Preset", *start, "*.pcm91native;*.json;*"}, "",
              [this](const fs::path&, const std::vector<uint8_t>& bytes) {
                  // The switch to Edit is passed on as a completion instead of being made here,
                  // because the recall may finish after openNativePreset() has returned.
                  session_->openNativePreset(NativePresetFileDocument::decodePreset(bytes), showsEditor());
              });
}

void ContentViewDocuments::showNativePresetsFolder()
{
    const auto presets = folder(DocumentFolder::nativePresets);
    if (!presets || !hooks_.reveal)
        return;
    // The hook returns a text only when it failed; an empty result means the folder was shown.
    if (const auto error = hooks_.reveal(*presets))
        session_->setErrorText(*error);
}

void ContentViewDocuments::savePCMBackup()
{
    const auto document = session_->pcmBackupDocument();
    if (!document)
        return;
    // The backup is copied into the callback before the panel shows. The clock is read once for
    // the proposed name and handed on again to the encoder, so the two times can differ by as long
    // as the panel stays open.
    savePanel(DocumentFolder::pcmBackups, "Save PCM Backup",
              PresetLibraryFolders::defaultBackupName(hooks_.now()) + ".pcm91backup", "pcm91backup",
              [this, snapshot = document->snapshot](const fs::path& target) {
                  if (writeDocument(target, SnapshotFileDocument::encodeSnapshot(snapshot, hooks_.now)))
                      session_->setReadStatus("Saved PCM Backup to " + target.filename().string() + ".");
              });
}

void ContentViewDocuments::openPCMBackup()
{
    fs::path start;
    // The session is asked directly rather than through folder(), which would put up an error
    // text. Here a missing backups folder only means the panel starts in the root folder.
    try {
        start = session_->documentFolder(DocumentFolder::pcmBackups);
    } catch (const std::exception&) {
        start = session_->documentFolder(DocumentFolder::root);
    }
    openPanel({false, "Open PCM Backup", start, "*.pcm91backup;*.pcm91snapshot;*.json;*"},
              "PCM Backup could not be opened: ", [this](const fs::path& file, const std::vector<uint8_t>& bytes) {
                  // A backup saved under the type's name gets a correctly named copy beside it.
                  PresetLibraryFolders::normalizedSnapshotURL(file);
                  bool isBackup = true;
                  // A trial decode whose result is dropped: it only tells a backup from other
                  // content. Its exception must stay inside this block, or a snapshot set would be
                  // refused before the session sees it.
                  try {
                      SnapshotFileDocument::decodeSnapshot(bytes);
                  } catch (const std::exception&) {
                      isBackup = false; // perhaps a snapshot set: the session decides
                  }
                  // The session gets the bytes whatever the trial found. If it throws, openPanel()
                  // reports the reason, and neither the tempo memory nor the page changes.
                  session_->openBackupOrSnapshotSet(bytes);
                  if (isBackup)
                      hooks_.resetTempoMemory();
                  hooks_.select(AppSection::library);
              });
}

void ContentViewDocuments::saveSnapshotSet()
{
    // An empty result means there is nothing to go on with, and no panel appears.
    auto request = PCM91SnapshotSetPanels::prepareSave(*session_);
    if (!request)
        return;
    show({true, "Save Snapshot Set", request->folder / request->proposedFileName, "*.pcm91snapshots;*.json"},
         [set = std::move(request->set)](auto& self, const fs::path& chosen) {
             // The set was moved into the callback when the panel opened. Name and writing are
             // left to the helper, so writeChosen() plays no part here.
             PCM91SnapshotSetPanels::save(*self.session_, set, chosen);
         });
}

void ContentViewDocuments::openSnapshotSet()
{
    const auto folder = PCM91SnapshotSetPanels::openFolder(*session_);
    if (!folder)
        return;
    openPanel({false, "Open Snapshot Set", *folder, "*.pcm91snapshots;*.pcm91backup;*.pcm91snapshot;*.json;*"},
              "Snapshot could not be opened: ", [this](const fs::path&, const std::vector<uint8_t>& bytes) {
                  // The same session call as for a PCM backup, so either kind of file can be
                  // opened from this panel. The current page stays; only the tempo memory
                  // restarts, and only if the call did not throw.
                  session_->openBackupOrSnapshotSet(bytes);
                  hooks_.resetTempoMemory();
              });
}

void ContentViewDocuments::saveOfflineProject()
{
    // The project is taken from the session as the arguments are built, before the panel shows.
    // Saving it does not call markSaved(), so the record of the saved sound stays as it was.
    savePanel(DocumentFolder::offlineProjects, "Save Offline Project",
              PresetLibraryFolders::defaultProjectName(hooks_.now()) + ".pcm91project", "pcm91project",
              [this, project = session_->offlineProjectDocument()](const fs::path& target) {
                  if (writeDocument(target, OfflineProjectFileDocument::encodeProject(project, hooks_.now)))
                      session_->setReadStatus("Saved Offline Project " + target.stem().string() + ".");
              });
}

void ContentViewDocuments::openOfflineProject()
{
    fs::path start;
    // Opening does not depend on this folder: on failure `start` stays an empty path and no error
    // is shown.
    try {
        start = session_->documentFolder(DocumentFolder::offlineProjects);
    } catch (const std::exception&) {
        // The panel starts where it likes.
    }
    openPanel({false, "Open Offline Project", start, "*.pcm91project;*.json;*"}, "Offline Project could not be opened: ",
              [this](const fs::path& file, const std::vector<uint8_t>& bytes) {
                  // The file name without its extension goes along as the project's name:
                  // "Demo.pcm91project" gives "Demo".
                  session_->openOfflineProject(OfflineProjectFileDocument::decodeProject(bytes), file.stem().string());
                  hooks_.resetTempoMemory();
                  hooks_.select(AppSection::edit);
              });
}

void ContentViewDocuments::reloadFromPCM()
{
    auto& session = *session_;
    // A second request during a running read is dropped, so reads do not overlap.
    if (session.isReadingCurrentBuffer())
        return;
    auto& transport = session.transport();
    // A read sends a request and waits for the reply, so both ends of the route must be selected.
    if (!transport.selectedSourceID() || !transport.selectedDestinationID()) {
        session.setReadStatus(std::string(reloadNeedsRouteText));
        return;
    }
    const bool awaitsSend = session.offlineSoundAwaitsSend();
    // With Live Edit on the device already holds every change: nothing is lost.
    if (session.onlineEditing() && !awaitsSend && !session.offlineMode()) {
        session.readPCM();
        return;
    }
    // The question appears only if there is something to lose: a changed or unsent sound that is
    // actually loaded. With Live Edit off but nothing changed, control falls through to the plain
    // read below.
    if ((session.isDirty() || awaitsSend) && session.effect() && hooks_.askToReload) {
        // An unsent offline sound takes precedence in the wording, even if it was edited as well.
        // The answer holds the session itself and not this object, so it still works after the
        // window has closed.
        hooks_.askToReload(awaitsSend ? reloadOfflineSoundText : reloadLiveEditOffText,
                           [session = session_] { session->readPCM(); });
        return;
    }
    session.readPCM();
}

void ContentViewDocuments::importDump()
{
    // Dumps are the user's files: the panel starts in the documents folder, not wherever the
    // program was started from.
    const auto documents = session_->documentFolder(DocumentFolder::root).parent_path();
    openPanel({false, "Import PCM 90/91 SysEx or MIDI Dump", documents, "*.syx;*.mid;*.midi;*"}, "Dump import failed: ",
              [this](const fs::path& file, const std::vector<uint8_t>& bytes) {
                  // Nothing enters the session here. A file that cannot be decoded throws to
                  // openPanel(); otherwise the decoded dumps move on to the hook, where the user
                  // picks one.
                  auto pending = PendingDumpImport::decode(file, bytes);
                  if (hooks_.chooseDump)
                      hooks_.chooseDump(std::move(pending));
              });
}

void ContentViewDocuments::exportCurrentEffectAsSysEx()
{
    auto& session = *session_;
    std::vector<uint8_t> bytes;
    // The bytes are built before the panel opens, so a sound that cannot be exported is reported
    // without asking for a file name first.
    try {
        bytes = session.sysExExportDocument();
    } catch (const std::exception& error) {
        session.setErrorText(std::string("SysEx export failed: ") + error.what());
        return;
    }
    // The name is passed as a pointer, null when no effect is loaded, so the helper can propose a
    // name in both cases.
    const auto& effect = session.effect();
    fs::path folder;
    try {
        folder = session.nativePresetsFolder().parent_path();
    } catch (const std::exception&) {
        // The panel starts where it likes.
    }
    show({true, "Export Current Effect as Standard SysEx", folder / sysExExportFileName(effect ? &effect->name : nullptr),
          "*.syx"},
         [bytes](auto& self, const fs::path& chosen) {
             self.writeChosen(chosen, withSysExExtension(chosen),
                              [&self, bytes](const fs::path& file) { self.writeExport(file, bytes); });
         });
}

void ContentViewDocuments::writeExport(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    // An error code converts to true only when it holds an error, so the body runs on failure
    // alone. Without a writer hook the file is written atomically.
    if (const auto error = hooks_.writer ? hooks_.writer(file, bytes) : writeFileAtomically(file, bytes)) {
        session_->setErrorText("SysEx export failed: " + error.message());
        return;
    }
    session_->setReadStatus("Exported byte-exact Current Edit Buffer to " + file.filename().string() + ".");
}

void ContentViewDocuments::showEditor()
{
    hooks_.resetTempoMemory();
    hooks_.select(AppSection::edit);
}

std::function<void()> ContentViewDocuments::showsEditor()
{
    // The returned function can be kept longer than this object, hence the weak pointer; after the
    // window has gone it does nothing.
    return [this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired())
            showEditor();
    };
}

void ContentViewDocuments::openListedNativePreset(const NativePresetLibraryItem& item)
{
    // The listed item already carries its decoded preset, so no panel and no file read is needed.
    session_->openNativePreset(item.document.preset, showsEditor());
}

PCM91NativePresetCommands ContentViewDocuments::nativePresetCommands()
{
    // Turns a member function into a callable that menus may hold: it tests the lifetime first,
    // then calls the command on this object.
    const auto run = [this](void (ContentViewDocuments::*command)()) {
        return [this, command, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.expired())
                (this->*command)();
        };
    };
    // The open command is the delayed one, so that the menu can close before the panel appears;
    // the other two run at once.
    return {run(&ContentViewDocuments::scheduleNativePresetOpen), run(&ContentViewDocuments::saveNativePreset),
            run(&ContentViewDocuments::showNativePresetsFolder)};
}

PCM91NativePresetMenuItems ContentViewDocuments::nativePresetMenuItems()
{
    // The values are taken from the session at this moment, so a menu has to ask again to show
    // later changes.
    return {session_->nativePresetFiles(), session_->nativePresetsDownloading(), session_->effect().has_value(),
            nativePresetCommands(), [this, alive = std::weak_ptr<int>(lifetime_)](const NativePresetLibraryItem& item) {
                if (!alive.expired())
                    openListedNativePreset(item);
            }};
}

} // namespace ostrel
