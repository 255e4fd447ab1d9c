#pragma once

#include "ui/main/PCM91ToolbarFileMenus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace ostrel {

class ContentViewState;
class PCM91CompactConnectionState;

// The row at the top of the detail column: the section menu where the sidebar is hidden, the
// sidebar button in a compact window, the title area with the edited sound's name, the badge.
// Main thread only.
class TopStrip final : public juce::Component {
public:
    TopStrip(ContentViewState& state, PCM91ToolbarFileMenus::Actions fileActions);

    void update(bool compact, const std::string& title);
    // The session's connection state, shown only in a compact window, which has no connection bar.
    void placeConnectionState(PCM91CompactConnectionState& state);
    // The update badge, in the title area while it is visible.
    void place(juce::Component* badge);
    std::string title() const { return title_.getText().toStdString(); }
    PCM91ToolbarFileMenus& fileMenus() { return fileMenus_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Keeps room of this width left of the file menus for what the window places there (the
    // plug-in's history buttons and command menu); the room is `reservedArea()` after a layout.
    void reserveBesideFileMenus(int width);
    juce::Rectangle<int> reservedArea() const { return reserved_; }

    // The sidebar's entry, then the sections, each with the symbol of its sidebar row.
    juce::PopupMenu sectionMenu();

private:
    void openSectionMenu();

    ContentViewState& state_;
    PCM91ToolbarFileMenus fileMenus_;
    juce::TextButton sectionMenu_;
    juce::TextButton sidebarButton_;
    juce::Label title_;
    juce::Component* badge_ = nullptr;
    PCM91CompactConnectionState* connectionState_ = nullptr;
    bool compact_ = false;
    int reservedWidth_ = 0;
    juce::Rectangle<int> reserved_;
};

} // namespace ostrel
