#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSession;

// The Quick Snapshots strip's file panels: "Save Snapshot Set" writes the captured snapshots as a
// set into the Snapshots folder by default; "Open Snapshot Set" takes a set or a PCM Backup. One
// open panel at a time: asking again while it is up brings nothing new. Main thread only.
class PCM91SnapshotSetPanelPresenter {
public:
    void presentSave(const std::shared_ptr<EditorSession>& session);
    // `didLoadPreset` runs when the chosen file was a backup, which replaced the edited preset.
    void presentOpen(const std::shared_ptr<EditorSession>& session, std::function<void()> didLoadPreset);

    bool isOpenPanelShowing() const { return activeOpen_ != nullptr; }

private:
    std::unique_ptr<juce::FileChooser> activeSave_;
    std::unique_ptr<juce::FileChooser> activeOpen_;
};

} // namespace ostrel
