#pragma once

#include "editor/presentation/PCM91PresetHeaderModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class EditorSessionView;
class UserDefaults;

// The panel at the top of the Edit page: the device's picture and an LCD-like display with the
// sound's name (editable for an R0/R1 preset), its slot, algorithm, offline and modification
// marks, the factory description and what ADJUST does. It collapses to one row and, while open,
// resizes by its bottom edge. A pure view: its only effects are the three writes it reports.
class PCM91HeaderView final : public juce::Component,
                              public juce::SettableTooltipClient,
                              private juce::TextEditor::Listener {
public:
    struct Inputs {
        std::string presetName;
        bool isPresetNameEditable = false;
        std::optional<std::string> presetLocation;
        std::optional<std::string> registerLocation;
        std::optional<std::string> savedTo;
        std::string algorithmName;
        PCM91PresetModificationState modification = PCM91PresetModificationState::unmodified;
        bool isUserPreset = false;
        bool isOffline = false;
        std::string effectDescription;
        std::optional<std::string> adjustName;
        double height = PCM91PresetHeaderModel::defaultHeight;
        bool isCollapsed = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    struct Writes {
        std::function<void(const std::string&)> presetName;
        std::function<void(double)> height;
        std::function<void(bool)> isCollapsed;
    };

    // What a page shows of the session's sound, the panel's height and collapse state kept under
    // the page's own two settings; and the writes back to the session and those settings.
    static Inputs inputsFor(EditorSessionView& session, const UserDefaults& defaults, const char* heightKey,
                            const char* collapsedKey);
    static Writes writesFor(EditorSessionView& session, UserDefaults& defaults, const char* heightKey,
                            const char* collapsedKey, std::function<void()> changed);

    // The colour of a piece of the header's texts; `plain` for the surrounding text colour.
    static juce::Colour colourOf(PCM91PresetHeaderModel::Colour colour, juce::Colour plain);

    explicit PCM91HeaderView(Writes writes);
    ~PCM91HeaderView() override;

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }
    int preferredHeight() const;

    // What a test or the accessibility layer reads.
    std::string statusText() const;
    std::string nameText() const;
    juce::TextEditor& nameField() { return nameField_; }
    juce::Button& chevron() { return chevron_; }
    // The help text the pointer finds at a point of the panel: the resize handle's, the read-only
    // name's or the USER badge's; empty elsewhere.
    std::string tooltipAt(juce::Point<int> point) const;
    static constexpr const char* userBadgeTooltip = "A user preset from R0/R1";
    // Where the name and the USER badge (empty for a factory sound) are drawn.
    struct NameLayout {
        juce::Rectangle<int> name;
        juce::Rectangle<int> badge;
        juce::Font font;
    };
    NameLayout nameLayout() const;

    // A drag of the bottom edge by `translation` points; `ended` closes the drag.
    void resizeDrag(double translation, bool ended);
    void toggleDescriptionPanel();

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseMove(const juce::MouseEvent&) override;

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    juce::Rectangle<int> displayBounds() const;
    juce::Rectangle<int> handleBounds() const;
    static juce::Font badgeFont();
    static int badgeWidth();

    Writes writes_;
    Inputs inputs_;
    std::optional<double> resizeOrigin_;
    juce::TextEditor nameField_;
    juce::Label locationLabel_;
    juce::TextButton chevron_;
    juce::Image artwork_;
};

} // namespace ostrel
