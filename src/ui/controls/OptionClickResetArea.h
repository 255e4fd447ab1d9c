#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// Alt-click anywhere on a card restores the card's value, and the card's context menu offers the
// same as "Restore Loaded Value" (window managers often keep Alt-drag for themselves). The area
// lies in front of the whole card but takes the pointer only for an Alt+left press or a context
// click, so the slider, field or button beneath never sees those; every other click passes
// through. What restoring means is the card's `action`, run on the next turn of the main queue.
// An area whose action does nothing still swallows its Alt-click.
//
// A page that keeps a subtree alive while another is shown disarms it with setSubtreeArmed: the
// areas inside then let every click through. Main thread only.
class OptionClickResetArea final : public juce::Component {
public:
    explicit OptionClickResetArea(std::function<void()> action = {});

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // Whether the context menu's item can be chosen; the Alt-click is swallowed either way.
    void setRestoreEnabled(bool enabled) { restoreEnabled_ = enabled; }
    // Covers `card` whole and stays in front of its children. The card calls this from resized().
    void cover(juce::Component& card);

    // Arms or disarms every area inside `root` (armed unless an ancestor says otherwise).
    static void setSubtreeArmed(juce::Component& root, bool armed);
    static bool isArmed(const juce::Component& component);

    // The menu a context click opens on the card.
    juce::PopupMenu contextMenu();

    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent& event) override;

    static constexpr const char* restoreItem = "Restore Loaded Value";

private:
    void runSoon();

    std::function<void()> action_;
    bool restoreEnabled_ = true;
};

} // namespace ostrel
