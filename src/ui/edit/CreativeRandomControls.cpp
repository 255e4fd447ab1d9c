#include "ui/edit/CreativeRandomControls.h"

#include "editor/documents/SnapshotFadeDuration.h"
#include "editor/presentation/CreativeRandomAvailability.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

constexpr int spacing = 6;
constexpr const char* randomFXHelp = "A · Choose one of all 450 factory presets at random, load it in VOR 91, then "
                                     "open its Current Edit Buffer. Snapshots and R0/R1 are untouched.";
constexpr const char* randomParametersHelp =
    "B · Randomize only the parameters of the currently loaded effect, using the selected Snapshot Fade. No preset or "
    "complete effect is reloaded. One Ctrl+Z restores the previous sound.";
constexpr const char* wildFXHelp = "C · Load a new random factory effect, then scatter all of its active parameters "
                                   "across their complete legal ranges. Snapshots and R0/R1 are untouched.";

void setUp(juce::TextButton& button, const char* title, const char* identifier, const char* tooltip)
{
    button.setButtonText(juce::String::fromUTF8(title));
    button.setComponentID(identifier);
    button.setTooltip(juce::String::fromUTF8(tooltip));
    PCM91Theme::setProminent(button, true);
}

} // namespace

CreativeRandomControls::CreativeRandomControls(EditorSessionView& session, UserDefaults& defaults)
    : session_(session), defaults_(defaults)
{
    setUp(randomFX_, "Random FX", "PCM91.RandomFX", randomFXHelp);
    setUp(randomParameters_, "Random Params", "PCM91.RandomParameters", randomParametersHelp);
    setUp(wildFX_, "Wild FX", "PCM91.WildFX", wildFXHelp);
    randomFX_.onClick = [this] { randomFX(); };
    randomParameters_.onClick = [this] {
        randomParametersMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&randomParameters_));
    };
    wildFX_.onClick = [this] { wildFX(); };
    for (auto* button : {&randomFX_, &randomParameters_, &wildFX_})
        addAndMakeVisible(*button);
    refresh();
}

void CreativeRandomControls::refresh()
{
    const bool enabled = !session_.isCreativeRandomBusy();
    const auto noRanges = randomParametersUnavailableReason(
        session_.offlineMode(), session_.effect().has_value(), session_.hasRandomizableParameterRanges());
    randomParameters_.setEnabled(enabled && !noRanges);
    const auto parametersTooltip = juce::String::fromUTF8(noRanges ? noRanges->c_str() : randomParametersHelp);
    if (randomParameters_.getTooltip() != parametersTooltip)
        randomParameters_.setTooltip(parametersTooltip);
    // A button that cannot reach a factory preset is disabled and says why instead of doing nothing.
    const auto unavailable = creativeRandomUnavailableReason(session_.offlineMode(), session_.hasMIDIDestination(),
                                                             session_.opensFactoryPresetsOffline());
    for (auto [button, help] : {std::pair{&randomFX_, randomFXHelp}, std::pair{&wildFX_, wildFXHelp}}) {
        button->setEnabled(enabled && !unavailable);
        const auto tooltip = juce::String::fromUTF8(unavailable ? unavailable->c_str() : help);
        if (button->getTooltip() != tooltip)
            button->setTooltip(tooltip);
    }
}

double CreativeRandomControls::fadeDuration() const
{
    return SnapshotFadeDuration::current(defaults_).seconds();
}

void CreativeRandomControls::randomFX()
{
    session_.randomFX(fadeDuration());
}

void CreativeRandomControls::randomParameters(ParameterRandomizationIntensity intensity)
{
    session_.randomParameters(intensity, fadeDuration());
}

void CreativeRandomControls::wildFX()
{
    session_.wildFX(fadeDuration());
}

juce::PopupMenu CreativeRandomControls::randomParametersMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<CreativeRandomControls> safe(this);
    const std::pair<const char*, ParameterRandomizationIntensity> entries[] = {
        {"Subtle", ParameterRandomizationIntensity::subtle},
        {"Medium", ParameterRandomizationIntensity::medium},
        {"Wild", ParameterRandomizationIntensity::wild},
    };
    for (const auto& [title, intensity] : entries)
        menu.addItem(title, [safe, intensity = intensity] {
            if (safe)
                safe->randomParameters(intensity);
        });
    return menu;
}

int CreativeRandomControls::idealWidth() const
{
    int width = 0;
    for (auto* button : {&randomFX_, &randomParameters_, &wildFX_})
        width += const_cast<juce::TextButton*>(button)->getBestWidthForHeight(26);
    return width + 2 * spacing;
}

void CreativeRandomControls::resized()
{
    auto area = getLocalBounds();
    // Narrower than the buttons' texts need, every button gives up its share: they never overlap.
    const float share = std::min(1.0f, float(std::max(0, getWidth() - 2 * spacing)) /
                                           float(std::max(1, idealWidth() - 2 * spacing)));
    for (auto* button : {&randomFX_, &randomParameters_, &wildFX_}) {
        const int width = int(float(button->getBestWidthForHeight(26)) * share);
        button->setBounds(area.removeFromLeft(width).withSizeKeepingCentre(width, std::min(26, area.getHeight())));
        area.removeFromLeft(spacing);
    }
}

} // namespace ostrel
