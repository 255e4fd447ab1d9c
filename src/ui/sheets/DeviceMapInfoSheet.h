#pragma once

#include "editor/presentation/DeviceMapInfoContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// Whether the device map loaded and passed its checks, how much it covers and where it came from.
class DeviceMapInfoSheet final : public juce::Component {
public:
    DeviceMapInfoSheet(DeviceMapInfoContent content, std::function<void()> dismiss);

    const DeviceMapInfoContent& content() const { return content_; }
    juce::Button& doneButton() { return done_; }
    // The degradation reason as the sheet shows it, in its own box.
    const juce::TextEditor& reasonField() const { return reason_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    DeviceMapInfoContent content_;
    std::function<void()> dismiss_;
    juce::TextButton done_{"Done"};
    juce::TextEditor reason_;
    int reasonHeight_ = 0; // as tall as the reason's lines, no more than the sheet has
};

} // namespace ostrel
