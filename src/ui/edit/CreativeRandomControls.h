#pragma once

#include "editor/session/ParameterRandomizationIntensity.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

class EditorSessionView;
class UserDefaults;

// Random FX, Random Parameters (Subtle, Medium, Wild) and Wild FX: the user's choice and the
// Snapshot Fade handed to the session, which carries out, guards and undoes them. The whole row
// is disabled while a Creative action runs. The owner calls refresh() when the session changed.
class CreativeRandomControls final : public juce::Component {
public:
    CreativeRandomControls(EditorSessionView& session, UserDefaults& defaults);

    void refresh();
    // The fade of the next action: the stored Snapshot Fade, to the nearest of its six choices.
    double fadeDuration() const;
    void randomFX();
    void randomParameters(ParameterRandomizationIntensity intensity);
    void wildFX();
    juce::PopupMenu randomParametersMenu();

    juce::Button& randomFXButton() { return randomFX_; }
    juce::Button& randomParametersButton() { return randomParameters_; }
    juce::Button& wildFXButton() { return wildFX_; }

    int idealWidth() const;
    void resized() override;

private:
    EditorSessionView& session_;
    UserDefaults& defaults_;
    juce::TextButton randomFX_;
    juce::TextButton randomParameters_;
    juce::TextButton wildFX_;
};

} // namespace ostrel
