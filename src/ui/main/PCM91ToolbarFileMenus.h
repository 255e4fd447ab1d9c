#pragma once

#include "editor/presentation/ContentViewSessionSnapshot.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// The green file menus of the window's top strip: Import / Export of dumps, Native Presets, and
// PCM Backup, whose click opens a backup and whose press and hold (or right click) offers Open and
// Save. The entries' states are those of the moment a menu opens. Main thread only.
class PCM91ToolbarFileMenus final : public juce::Component {
public:
    struct Actions {
        std::function<void()> importDump;
        std::function<void()> exportEffect;
        std::function<void()> openBackup; // already deferred past the menu's close
        std::function<void()> saveBackup;
        std::function<ContentViewSessionSnapshot()> snapshot;
        std::function<PCM91NativePresetMenuItems()> nativePresets;
    };
    static constexpr int holdMilliseconds = 450;

    explicit PCM91ToolbarFileMenus(Actions actions);
    ~PCM91ToolbarFileMenus() override;

    juce::PopupMenu dumpMenu() const;
    juce::PopupMenu nativePresetMenu() const;
    juce::PopupMenu backupMenu() const;
    juce::Button& dumpButton() { return dumps_; }
    juce::Button& nativePresetButton() { return nativePresets_; }
    juce::Button& backupButton();
    int preferredWidth() const;

    void resized() override;

private:
    class HoldButton;

    Actions actions_;
    juce::TextButton dumps_;
    juce::TextButton nativePresets_;
    std::unique_ptr<HoldButton> backup_;
};

} // namespace ostrel
