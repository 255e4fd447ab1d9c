#include "ui/main/ContentView.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/ContentViewDocuments.h"
#include "editor/presentation/DeviceMapInfoContent.h"
#include "editor/presentation/PendingDumpImport.h"
#include "platform/MainQueue.h"
#include "ui/sheets/DeviceMapInfoSheet.h"
#include "ui/sheets/PCM91UndoHistorySheet.h"

// The window's document commands: the opens and saves its documents run (one turn late where a
// menu item starts them), the dumps, Undo History, the device map's information and the
// plug-in installer, each shown as a sheet.

namespace ostrel {

void ContentView::importDump()
{
    documents_->importDump();
}

void ContentView::openImportedDump(const PCMImportedDump& dump)
{
    services_.session->importDumpFile(dump);
    if (PendingDumpImport::isBank(dump)) {
        state_->select(AppSection::library);
        return;
    }
    // A single sound from a file starts the tempo switches' memory afresh.
    resetTempoMemory();
    state_->select(AppSection::edit);
}

void ContentView::exportCurrentEffectAsSysEx()
{
    documents_->exportCurrentEffectAsSysEx();
}

void ContentView::showUndoHistory()
{
    presentSheet(std::make_unique<PCM91UndoHistorySheet>(services_.session, *services_.mainQueue,
                                                         [this] { closeSheetSoon(); }));
}

void ContentView::toggleUndoHistory()
{
    if (isSheetShown())
        closeSheet();
    else
        showUndoHistory();
}

void ContentView::showDeviceMapInfo()
{
    if (const auto map = DeviceMap::shared())
        presentSheet(std::make_unique<DeviceMapInfoSheet>(DeviceMapInfoContent::of(*map), [this] { closeSheetSoon(); }));
}

void ContentView::showPluginInstaller()
{
    if (services_.makePluginInstaller)
        presentSheet(services_.makePluginInstaller([this] { closeSheetSoon(); }));
}

bool ContentView::runDocumentCommand(const CantorelCommand& command)
{
    using Kind = CantorelCommand::Kind;
    using D = ContentViewDocuments;
    if (command.kind() == Kind::showDeviceMapInfo) {
        showDeviceMapInfo();
        return true;
    }
    // Opens that a menu item starts wait one turn, so the menu has closed before the panel shows.
    struct Entry {
        Kind kind;
        void (D::*run)();
        bool nextTurn;
    };
    static constexpr Entry entries[] = {
        {Kind::openOfflinePreset, &D::openOfflinePreset, true},   {Kind::saveOfflinePreset, &D::saveOfflinePreset, false},
        {Kind::saveNativePreset, &D::saveNativePreset, false},    {Kind::openNativePreset, &D::scheduleNativePresetOpen, false},
        {Kind::savePCMBackup, &D::savePCMBackup, false},          {Kind::openPCMBackup, &D::openPCMBackup, true},
        {Kind::saveOfflineProject, &D::saveOfflineProject, false}, {Kind::openOfflineProject, &D::openOfflineProject, true},
        {Kind::reloadFromPCM, &D::reloadFromPCM, false},           {Kind::saveSnapshotSet, &D::saveSnapshotSet, false},
        {Kind::openSnapshotSet, &D::openSnapshotSet, false},
    };
    for (const auto& entry : entries) {
        if (entry.kind != command.kind())
            continue;
        if (!entry.nextTurn) {
            (documents_.get()->*entry.run)();
            return true;
        }
        services_.mainQueue->async([this, run = entry.run, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.expired())
                (documents_.get()->*run)();
        });
        return true;
    }
    return false;
}

void ContentView::resetTempoMemory()
{
    tempoMemory_->reset(services_.session->tempoPlainScalarContext(), services_.session->effect());
}

} // namespace ostrel
