#pragma once

#include "editor/presentation/AppSection.h"
#include "editor/presentation/FilePanels.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"
#include "editor/presentation/PendingDumpImport.h"
#include "editor/documents/DocumentJSON.h"
#include "editor/session/EditorSessionView.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ostrel {

class MainQueue;

// The main window's document commands: the open and save panels of offline presets, Native
// Presets, PCM backups, offline projects and SysEx dumps, what is done with the chosen file, Show
// Folder and Reload from PCM. Success is reported in the session's status line, failure in its error text;
// nothing here throws to its caller. Main thread only.
class ContentViewDocuments {
public:
    struct Hooks {
        std::function<void(AppSection)> select;
        // The window's tempo memory starts again from the sound now in the editor.
        std::function<void()> resetTempoMemory;
        // The chosen name was repaired into another file that exists: ask before replacing it.
        std::function<void(const std::filesystem::path& file, std::function<void()> replace)> askToReplace;
        // Reload from PCM would drop changes the device has not received: ask first.
        std::function<void(const std::string& informative, std::function<void()> reload)> askToReload;
        // An imported file's dumps, for the user to choose the one to open.
        std::function<void(PendingDumpImport)> chooseDump;
        // Shows the folder selected in the file manager; the error text when it could not.
        std::function<std::optional<std::string>(const std::filesystem::path&)> reveal;
        FileWriter writer;          // empty: atomic writes
        WallClock now = systemNow;  // the date in the default backup and project names
    };

    static constexpr const char* offlinePresetsFolderError =
        "The Documents/Ostrel/Offline Presets folder could not be created.";
    static constexpr const char* reloadNeedsRouteText = "Reload from PCM needs the PCM MIDI input and output (Device).";
    static constexpr const char* reloadQuestion = "Discard the changes the PCM has not received?";
    static constexpr const char* reloadOfflineSoundText =
        "The editor holds an offline sound the PCM has not received. Reload from PCM replaces it with the PCM Current "
        "Edit Buffer and clears Undo.";
    static constexpr const char* reloadLiveEditOffText =
        "Live Edit is off. Reload from PCM replaces the edited values with the PCM Current Edit Buffer and clears "
        "Undo.";
    // A menu has closed before the Native Preset panel comes up.
    static constexpr double nativePresetOpenDelay = 0.2;

    ContentViewDocuments(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                         std::shared_ptr<FilePanels> panels, Hooks hooks);

    void openOfflinePreset();
    void saveOfflinePreset();
    void saveNativePreset();
    void scheduleNativePresetOpen();
    void openNativePreset();
    void showNativePresetsFolder();
    void savePCMBackup();
    void openPCMBackup();
    void saveOfflineProject();
    void openOfflineProject();
    void reloadFromPCM();
    // Dumps: import a .syx or .mid file and choose among its dumps; export the edited sound.
    void importDump();
    void exportCurrentEffectAsSysEx();
    // The Quick Snapshots as a set file: saved only with one captured or more; an opened set or
    // backup starts the tempo memory afresh.
    void saveSnapshotSet();
    void openSnapshotSet();
    // After a Native Preset's sound is in the editor: the tempo memory follows it, Edit shows it.
    void showEditor();
    // A Native Preset a menu lists: its sound goes into the editor, then Edit shows it.
    void openListedNativePreset(const NativePresetLibraryItem& item);
    // What every Native Presets menu of the window runs, and its entries as the session stands.
    PCM91NativePresetCommands nativePresetCommands();
    PCM91NativePresetMenuItems nativePresetMenuItems();

private:
    using Write = std::function<void(const std::filesystem::path&)>;
    // Opens what a chosen file holds; throws what the user is told after the panel's failure text.
    using Open = std::function<void(const std::filesystem::path&, const std::vector<uint8_t>&)>;
    // Writes through `write` to the chosen file under its repaired name, asking first when that
    // repaired name is another file that exists.
    void writeChosen(const std::filesystem::path& chosen, const std::filesystem::path& file, Write write);
    // The save panel in the folder with the proposed name; the chosen file gets `extension` unless
    // it ends so already.
    void savePanel(DocumentFolder which, std::string title, const std::string& proposedName, std::string extension,
                   Write write);
    bool writeDocument(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
    void writeExport(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
    void markSaved(const PCMEffect& saved);
    // The folder, or none with the failure's text in the error line.
    std::optional<std::filesystem::path> folder(DocumentFolder which);
    // The bytes of a chosen file, or none with `errorPrefix` and the reason in the error line.
    std::optional<std::vector<uint8_t>> read(const std::filesystem::path& file, const std::string& errorPrefix);
    // Shows the panel; its answer reaches `chosen` only while this window lives and a file was chosen.
    void show(FilePanels::Request request, std::function<void(ContentViewDocuments&, const std::filesystem::path&)> chosen);
    // An open panel: the chosen file's bytes go to `open`; a read or an open that fails puts
    // `failure` and the reason in the error line.
    void openPanel(FilePanels::Request request, std::string failure, Open open);
    // The completion of a Native Preset's recall: Edit shows the sound while this window lives.
    std::function<void()> showsEditor();

    std::shared_ptr<EditorSessionView> session_;
    MainQueue& queue_;
    std::shared_ptr<FilePanels> panels_;
    Hooks hooks_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
