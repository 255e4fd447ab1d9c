#pragma once

#include "ui/CoalescedRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;
class MainQueue;

// The connection bar's Send R0/R1 control: hidden while there is nothing to send online, the
// button that opens the send sheet, or the progress of a running send.
class OfflineRegisterSendButton final : public juce::Component, public juce::SettableTooltipClient {
public:
    OfflineRegisterSendButton(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                              std::function<void(std::unique_ptr<juce::Component>)> presentSheet,
                              std::function<void()> closeSheet);

    // Whether it takes room in the bar, and how much.
    bool isShown() const;
    int preferredWidth() const;
    juce::TextButton& button() { return button_; }
    std::string progressText() const { return progressText_.getText().toStdString(); }
    void refresh();

    void resized() override;

private:
    std::shared_ptr<EditorSessionView> session_;
    MainQueue& queue_;
    std::function<void(std::unique_ptr<juce::Component>)> presentSheet_;
    std::function<void()> closeSheet_;
    juce::TextButton button_{juce::String::fromUTF8("Send R0/R1 to PCM\xe2\x80\xa6")};
    double progress_ = -1.0;
    juce::ProgressBar progressBar_{progress_};
    juce::Label progressText_;
    CoalescedRefresh refresh_;
};

// The sheet that sends the offline slots of R0 or R1 into the device, with a backup first.
class OfflineRegisterSendSheet final : public juce::Component {
public:
    OfflineRegisterSendSheet(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                             std::function<void()> dismiss);

    uint8_t bank() const { return bank_; }
    void setBank(uint8_t bank);
    juce::TextButton& sendButton() { return send_; }
    juce::ToggleButton& backupToggle() { return backup_; }
    std::string noticeText() const { return notice_.getText().toStdString(); }
    void refresh();

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::shared_ptr<EditorSessionView> session_;
    std::function<void()> dismiss_;
    uint8_t bank_ = 9;
    juce::Label title_, slotsIntro_, slots_, backupNote_, notice_;
    juce::TextButton r0_, r1_, goOnline_{"Go Online"}, cancel_{"Cancel"}, send_;
    juce::ToggleButton backup_;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
