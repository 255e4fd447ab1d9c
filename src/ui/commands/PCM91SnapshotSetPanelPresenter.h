#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;

// The Quick Snapshots strip's file panels: "Save Snapshot Set" writes the captured snapshots as a
// set into the Snapshots folder by default; "Open Snapshot Set" takes a set or a PCM Backup. One
// open panel at a time: asking again while it is up brings nothing new. Main thread only; the
// session outlives the presenter, whose panels go with it.
class PCM91SnapshotSetPanelPresenter {
public:
    void presentSave(EditorSessionView& session);
    // `didLoadPreset` runs when the chosen file was a backup, which replaced the edited preset.
    void presentOpen(EditorSessionView& session, std::function<void()> didLoadPreset);

    bool isOpenPanelShowing() const { return activeOpen_ != nullptr; }

private:
    std::unique_ptr<juce::FileChooser> activeSave_;
    std::unique_ptr<juce::FileChooser> activeOpen_;
};

} // namespace ostrel
