/*
 * Declares the sheet that installs the selected plug-in formats through an installer it owns. Each
 * format has a switch and a caption, held in parallel lists and looked up by the format's value,
 * while a status label carries the report. The accessors hand out the live controls, so a caller
 * can press them and read the text back.
 */
#pragma once

#include "ui/CoalescedRefresh.h"
#include "ui/shell/PCM91PluginInstaller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

// The sheet of Install Plug-in…: one row per format, the install button and its report.
class PluginInstallerView final : public juce::Component {
public:
    PluginInstallerView(std::unique_ptr<PCM91PluginInstaller> installer, MainQueue& queue,
                        std::function<void()> dismiss);
    ~PluginInstallerView() override;

    PCM91PluginInstaller& installer() { return *installer_; }
    juce::Button& installButton() { return install_; }
    juce::Button& closeButton() { return close_; }
    juce::String statusText() const { return status_.getText(); }
    // A format's row: its switch, and the line under it.
    juce::ToggleButton& toggle(PCM91PluginFormat format) { return *toggles_[size_t(format)]; }
    juce::String caption(PCM91PluginFormat format) const { return captions_[size_t(format)]->getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void refresh();

    std::unique_ptr<PCM91PluginInstaller> installer_;
    std::function<void()> dismiss_;
    juce::Label title_;
    juce::Label vendor_;
    // toggle() and caption() use size_t(format) as the index, so entry n must belong to the format
    // whose value is n.
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles_;
    std::vector<std::unique_ptr<juce::Label>> captions_;
    std::vector<std::unique_ptr<juce::Label>> scopes_;
    juce::Label info_;
    juce::Label status_;
    juce::TextButton close_{"Close"};
    juce::TextButton install_{"Install Selected Plug-ins"};
    CoalescedRefresh refresh_;
};

} // namespace ostrel
