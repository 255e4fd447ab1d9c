#pragma once

#include "editor/presentation/PCM91ConnectionBarState.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/ControlGroup.h"
#include "ui/controls/LeadingSymbolButton.h"
#include "ui/device/PCM91ConnectionReadStateDot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;
class OfflineRegisterSendButton;

// The one-line strip over the page: the route's dot and status line, then the commands a user
// needs all the time (Online/Offline, Live Edit, Follow, Read, Send, Save / Store). It keeps no
// device state: everything is read from the session and its transport on each refresh, and each
// control calls the session. Main thread only.
class ConnectionBar final : public juce::Component {
public:
    struct Actions {
        std::function<void()> saveBack;   // overwrite the loaded R0/R1 register
        std::function<void()> saveNative; // the Save Native Preset panel
        std::function<void()> showStore;  // the store sheet
        // The window's sheets, for Send R0/R1 to PCM…; without them the bar offers no send.
        std::function<void(std::unique_ptr<juce::Component>)> presentSheet;
        std::function<void()> closeSheet;
    };

    ConnectionBar(std::shared_ptr<EditorSessionView> session, MainQueue& queue, Actions actions);
    ~ConnectionBar() override;

    static constexpr int height = 40;
    // The Online/Offline button's colours, which the compact window's title row shares.
    static const juce::Colour onlineGreen;
    static const juce::Colour offlineAmber;

    const PCM91ConnectionBarState& state() const { return state_; }
    juce::Button& onlineButton() { return online_; }
    juce::Button& liveEditSwitch() { return live_; }
    juce::Button& followSwitch() { return follow_; }
    LeadingSymbolButton& readButton() { return read_; }
    LeadingSymbolButton& sendButton() { return send_; }
    juce::PopupMenu storeMenu();
    juce::String statusLabelText() const { return status_.getText(); }
    const juce::Label& statusLabel() const { return status_; }
    OfflineRegisterSendButton* offlineSendControl() { return offlineSend_.get(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

    PCM91ConnectionReadStateDot& readDot() { return *dot_; }

private:
    void refresh();

    std::shared_ptr<EditorSessionView> session_;
    Actions actions_;
    PCM91ConnectionBarState state_;
    std::unique_ptr<PCM91ConnectionReadStateDot> dot_;
    juce::Label status_;
    // The controls from Online to Save / Store, laid out from the bar's trailing edge.
    ControlGroup trailing_;
    juce::TextButton online_;
    juce::ToggleButton live_{"Live Edit"};
    juce::ToggleButton follow_{"Follow"};
    LeadingSymbolButton read_{"Read", PCM91Theme::LeadingSymbol::arrowDownToLine};
    LeadingSymbolButton send_{"Send", PCM91Theme::LeadingSymbol::arrowUpToLine};
    juce::TextButton store_{"Save / Store"};
    std::unique_ptr<OfflineRegisterSendButton> offlineSend_;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
